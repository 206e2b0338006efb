#include "src/screens/route_table.h"

#include "src/services/router_service.h"

namespace mensalo {

RouterConfig appRouterConfig(RouterService& service) {
  RouterConfig config;
  config.initialLocation = "/";
  config.redirect = [&service](const LocationState& state) { return service.redirect(state); };
  config.routes.push_back(Route{"/404", "todo", {}, {}});
  return config;
}

}  // namespace mensalo

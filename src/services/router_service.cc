#include "src/services/router_service.h"

namespace mensalo {

RouterService& RouterService::instance() {
  static auto* service = new RouterService();
  return *service;
}

}  // namespace mensalo

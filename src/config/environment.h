#pragma once

#include <memory>
#include <string>

#include "src/config/app_mode.h"
#include "src/config/tenant.h"

namespace mensalo::wamp {
class Transport;
class LocalRouter;
}  // namespace mensalo::wamp

namespace mensalo {

// One connection environment; every lookup gives a new transport.
struct Environment {
  std::shared_ptr<wamp::Transport> transport;
  bool secure = true;
  int port = 443;
  std::string host;
  std::string path = "/wamp";
  std::string realm;
  std::string clientId;

  // "http(s)://host[:port]/wamp", without the port when it is the scheme's default.
  std::string httpUrl() const;
};

struct EnvironmentTenant {
  static Environment getEnvironment(Tenant tenant, AppMode mode);
  static std::string clientId(Tenant tenant);

  // For tests: the port of the local environment (8081 unless set; 0 restores it), and the
  // router that the unit-test environment's in-process transport reaches (null: a router that
  // signs in every customer number with the in-process transport's test secret).
  static void setLocalPort(int port);
  static void setUnitTestRouter(std::shared_ptr<wamp::LocalRouter> router);
};

}  // namespace mensalo

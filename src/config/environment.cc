/*
 * Assembles the connection settings for a tenant and a mode: host, port, client id, realm and a
 * fresh transport. Two process-wide values, the local port and the unit-test router, can be
 * replaced beforehand and affect only lookups made afterwards.
 */
#include "src/config/environment.h"

#include "mensalo/wamp/in_process_transport.h"
#include "src/config/app_wamp_json_serializer.h"
#include "src/config/endpoints.h"

namespace mensalo {

namespace {

constexpr int kLocalPort = 8081;
int localPort = kLocalPort;

std::shared_ptr<wamp::LocalRouter>& unitTestRouter() {
  static std::shared_ptr<wamp::LocalRouter> router;
  return router;
}

}  // namespace

std::string Environment::httpUrl() const {
  std::string url = secure ? "https://" : "http://";
  url += host;
  if (!((secure && port == 443) || (!secure && port == 80))) url += ":" + std::to_string(port);
  return url + "/wamp";
}

std::string EnvironmentTenant::clientId(Tenant tenant) {
  return pickForTenant<std::string>(tenant, "app-mensalo", "app-plattora", "app-vik-mittagessen");
}

Environment EnvironmentTenant::getEnvironment(Tenant tenant, AppMode mode) {
  Environment e;
  e.realm = endpoints::kRealm;
  e.clientId = clientId(tenant);
  switch (mode) {
    // Secure and port keep their defaults of true and 443, which is also the default port of the
    // wss address.
    case AppMode::production:
    case AppMode::test: {
      bool production = mode == AppMode::production;
      bool sister = tenant == Tenant::plattora;
      e.host = production
                   ? (sister ? endpoints::kSisterProductionHost : endpoints::kMakerProductionHost)
                   : (sister ? endpoints::kSisterTestHost : endpoints::kMakerTestHost);
      e.transport = createAppWebSocketTransport("wss://" + e.host + "/wamp");
      break;
    }
    case AppMode::local:
      e.secure = false;
      e.port = localPort;
      e.host = "localhost";
      e.transport =
          createAppWebSocketTransport("ws://localhost:" + std::to_string(localPort) + "/wamp");
      break;
    case AppMode::unitTest: {
      e.host = "localhost";
      auto& router = unitTestRouter();
      // Created on first use and kept, so later unit-test environments reach the same router
      // although each has its own transport.
      if (!router) router = wamp::InProcessTransport::testRouter(endpoints::kRealm);
      e.transport = std::make_shared<wamp::InProcessTransport>(
          router, std::make_shared<AppWampJsonSerializer>());
      break;
    }
  }
  return e;
}

// Zero and negative ports both restore the default.
void EnvironmentTenant::setLocalPort(int port) {
  localPort = port > 0 ? port : kLocalPort;
}

// Null clears the router, and the next unit-test lookup then creates a new one.
void EnvironmentTenant::setUnitTestRouter(std::shared_ptr<wamp::LocalRouter> router) {
  unitTestRouter() = std::move(router);
}

}  // namespace mensalo

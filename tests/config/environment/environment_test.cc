/*
 * Checks which endpoint, client id and transport a tenant and an app mode lead to, and how app
 * modes are turned into text and read from it. The tests call EnvironmentTenant::getEnvironment,
 * compare the fields of the result and cast its transport to the WebSocket or the in-process
 * class. One test goes further and signs a client in over the in-process transport on a virtual
 * clock. The local port outlives the call that sets it, so the test that moves it must put it
 * back.
 */
#include <gtest/gtest.h>

#include "mensalo/async/virtual_clock.h"
#include "mensalo/wamp/client.h"
#include "mensalo/wamp/in_process_transport.h"
#include "mensalo/wamp/websocket_transport.h"
#include "src/config/app_mode.h"
#include "src/config/endpoints.h"
#include "src/config/environment.h"
#include "src/generated/i18n/app_localizations.h"

namespace mensalo {
namespace {

struct Row {
  Tenant tenant;
  AppMode mode;
  const char* url;  // of the WebSocket; empty for the in-process transport
  const char* httpUrl;
  const char* clientId;
};

TEST(EnvironmentTenant, TableOfTenantsAndModes) {
  // orv and vik use the same hosts and differ only in the client id, while plattora has hosts of
  // its own. In local mode the tenant changes nothing but the client id.
  const Row rows[] = {
      {Tenant::orv, AppMode::production, "wss://api.mensalo.example/wamp",
       "https://api.mensalo.example/wamp", "app-mensalo"},
      {Tenant::orv, AppMode::test, "wss://api-test.mensalo.example/wamp",
       "https://api-test.mensalo.example/wamp", "app-mensalo"},
      {Tenant::plattora, AppMode::production, "wss://api.plattora.example/wamp",
       "https://api.plattora.example/wamp", "app-plattora"},
      {Tenant::plattora, AppMode::test, "wss://api-test.plattora.example/wamp",
       "https://api-test.plattora.example/wamp", "app-plattora"},
      {Tenant::vik, AppMode::production, "wss://api.mensalo.example/wamp",
       "https://api.mensalo.example/wamp", "app-vik-mittagessen"},
      {Tenant::vik, AppMode::test, "wss://api-test.mensalo.example/wamp",
       "https://api-test.mensalo.example/wamp", "app-vik-mittagessen"},
      {Tenant::orv, AppMode::local, "ws://localhost:8081/wamp", "http://localhost:8081/wamp",
       "app-mensalo"},
      {Tenant::vik, AppMode::local, "ws://localhost:8081/wamp", "http://localhost:8081/wamp",
       "app-vik-mittagessen"},
      {Tenant::plattora, AppMode::unitTest, "", "https://localhost/wamp", "app-plattora"},
  };
  for (const auto& r : rows) {
    std::string name = toString(r.tenant) + " " + toString(r.mode);
    Environment e = EnvironmentTenant::getEnvironment(r.tenant, r.mode);
    EXPECT_EQ(e.httpUrl(), r.httpUrl) << name;
    EXPECT_EQ(e.clientId, r.clientId) << name;
    EXPECT_EQ(e.realm, endpoints::kRealm) << name;
    EXPECT_EQ(e.path, "/wamp") << name;
    // The cast gives null for any other class of transport, so this one pointer decides both
    // branches below.
    auto* ws = dynamic_cast<wamp::WebSocketTransport*>(e.transport.get());
    if (*r.url == '\0') {
      EXPECT_EQ(ws, nullptr) << name;
      EXPECT_NE(dynamic_cast<wamp::InProcessTransport*>(e.transport.get()), nullptr) << name;
    } else {
      // Stops the test here, because the next checks dereference ws.
      ASSERT_NE(ws, nullptr) << name;
      EXPECT_EQ(ws->url(), r.url) << name;
      // The application's serializer takes the backend's UNSUBSCRIBED form.
      EXPECT_TRUE(ws->serializer().decode("[35,7,-1]")) << name;
    }
  }
}

TEST(EnvironmentTenant, EveryLookupBuildsANewTransport) {
  for (auto mode : {AppMode::production, AppMode::local, AppMode::unitTest}) {
    auto a = EnvironmentTenant::getEnvironment(Tenant::orv, mode);
    auto b = EnvironmentTenant::getEnvironment(Tenant::orv, mode);
    // Both environments are still alive at this point, so equal pointers could only mean one
    // shared transport, not a reused address.
    EXPECT_NE(a.transport, b.transport) << toString(mode);
  }
}

TEST(Environment, HttpUrlDropsOnlyTheSchemesDefaultPort) {
  struct Case {
    bool secure;
    int port;
    const char* url;
  };
  for (auto c : {Case{true, 443, "https://h/wamp"}, Case{false, 80, "http://h/wamp"},
                 Case{true, 80, "https://h:80/wamp"}, Case{false, 443, "http://h:443/wamp"},
                 Case{false, 8081, "http://h:8081/wamp"}}) {
    Environment e;
    e.host = "h";
    e.secure = c.secure;
    e.port = c.port;
    EXPECT_EQ(e.httpUrl(), c.url);
  }
}

TEST(EnvironmentTenant, LocalPortCanBeMovedForTests) {
  EnvironmentTenant::setLocalPort(45123);
  auto e = EnvironmentTenant::getEnvironment(Tenant::orv, AppMode::local);
  // Zero brings back the default port, which the last check sees as 8081. The reset comes before
  // the checks, and e keeps 45123 because it was built earlier.
  EnvironmentTenant::setLocalPort(0);
  EXPECT_EQ(e.port, 45123);
  EXPECT_EQ(e.httpUrl(), "http://localhost:45123/wamp");
  EXPECT_EQ(dynamic_cast<wamp::WebSocketTransport*>(e.transport.get())->url(),
            "ws://localhost:45123/wamp");
  EXPECT_EQ(EnvironmentTenant::getEnvironment(Tenant::orv, AppMode::local).port, 8081);
}

TEST(EnvironmentTenant, UnitTestModeSignsInWithoutANetwork) {
  VirtualClock clock;
  auto e = EnvironmentTenant::getEnvironment(Tenant::orv, AppMode::unitTest);
  // WAMP-CRA answers a challenge with a secret both sides know, so the client takes the one the
  // in-process transport declares.
  auto auth = std::make_shared<wamp::WampCraAuthentication>(wamp::InProcessTransport::kTestSecret);
  wamp::Client client({"10001", e.realm, auth, e.transport});
  std::shared_ptr<wamp::Session> session;
  auto l = client.connect({}).listen([&](const std::shared_ptr<wamp::Session>& s) { session = s; });
  // The session is expected only after the clock has been drained; the callback stores it through
  // a reference to the local variable.
  clock.drain();
  ASSERT_TRUE(session);
  EXPECT_EQ(session->authRole(), "user");
  EXPECT_EQ(clock.pendingTimers(), 0u);  // no keep-alive in this mode
}

TEST(AppMode, TextFormsAndLabels) {
  EXPECT_EQ(toString(AppMode::unitTest), "AppMode.unitTest");
  // Without a catalogue the label is empty rather than an error.
  EXPECT_EQ(AppModeExtension::getName(AppMode::local, nullptr), "");
  auto de = lookupAppLocalizations("de");
  EXPECT_EQ(AppModeExtension::getName(AppMode::production, de.get()),
            de->app_mode_name_production());
  EXPECT_EQ(AppModeExtension::getDescription(AppMode::unitTest, de.get()),
            de->app_mode_description_unit_test());
  EXPECT_STREQ(AppModeExtension::nameKey(AppMode::unitTest), "app_mode_name_unit_test");
}

// Case and surrounding white space don't count, so " Local\t" gives local, but the whole word must
// match: "localhost" gives nothing. unitTest is a mode, yet no program can be started in it, so
// its name is refused like an unknown one.
TEST(AppMode, StartOptionNamesTheEnvironmentsAProgramCanStartIn) {
  struct Case {
    const char* text;
    std::optional<AppMode> mode;
  };
  const std::vector<Case> cases = {
      {"local", AppMode::local},           {" Local\t", AppMode::local}, {"test", AppMode::test},
      {"PRODUCTION", AppMode::production}, {"unitTest", std::nullopt},   {"", std::nullopt},
      {"localhost", std::nullopt},         {"lokal", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(appModeFromStartOption(c.text), c.mode) << c.text;
}

}  // namespace
}  // namespace mensalo

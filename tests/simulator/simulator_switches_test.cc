/*
 * Checks that the simulator's test switches change what the application's own services receive.
 * The fixture runs a simulator inside the test process, on the same main loop as the client, and
 * flips its switches through setters; another test starts the program as a process and flips them
 * over HTTP. Time limits run on a virtual clock, while pumpUntil() keeps the real sockets moving.
 * The local port is process-wide state: it has to be set before an environment is built from it,
 * and it is set back to 0 afterwards.
 */
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <memory>

#include "mensalo/async/virtual_clock.h"
#include "simulator.h"
#include "src/config/environment.h"
#include "src/config/tenant_config.h"
#include "src/services/public_data_service.h"
#include "src/services/service_modal_service.h"
#include "tests/platform/wamp/pump_until.h"
#include "tests/simulator/simulator_process.h"

namespace mensalo {
namespace {

// Valid around the virtual clock's start (2 March 2026).
const char* kActiveNotice = R"(messages:
  - title: "Wartung"
    html: "<p>Heute keine Bestellungen.</p>"
    platform: "desktop"
    validFrom: "2026-03-01"
    validTo: "2026-03-31"
)";

// Changes a copy of the tenant's settings so that the notice is looked for on the simulator
// instead of the tenant's own site.
TenantConfig tenantOn(const std::string& website) {
  TenantConfig config = TenantConfig::of(Tenant::orv);
  config.company.website = website;
  return config;
}

class SimulatorSwitchesTest : public ::testing::Test {
 protected:
  // Port 0 lets the system pick a free port, so the real one is known only after listen(). The
  // environment and the website address are filled in from it afterwards.
  void SetUp() override {
    simulator = std::make_unique<simulator::ServiceSimulator>(
        simulator::loadSimulatorData(SERVICE_SIMULATOR_DATA_DIR));
    std::string error;
    ASSERT_TRUE(simulator->listen(0, &error)) << error;
    EnvironmentTenant::setLocalPort(simulator->port());
    website = "http://127.0.0.1:" + std::to_string(simulator->port()) + "/";
  }
  void TearDown() override { EnvironmentTenant::setLocalPort(0); }

  // Client and simulator share one loop, so waiting has to pump it; a blocking wait would keep the
  // simulator from ever answering.
  template <typename T>
  T await(const Future<T>& f) {
    EXPECT_TRUE(pumpUntil(clock, [&] { return f.isReady(); }));
    return f.value();
  }
  std::optional<ServiceModalData> fetchNotice() {
    return await(ServiceModalService::instance().fetchActiveModal(tenantOn(website)));
  }
  // Pumps the sockets for a while without moving the virtual clock.
  void pumpSockets(int rounds = 200) {
    for (int i = 0; i < rounds; ++i) {
      // FALSE makes a turn return at once when nothing is pending, so the rounds end quickly even
      // if no socket has anything to say.
      g_main_context_iteration(nullptr, FALSE);
      clock.drain();
    }
  }

  VirtualClock clock;
  std::unique_ptr<simulator::ServiceSimulator> simulator;
  std::string website;
};

TEST_F(SimulatorSwitchesTest, NoticeFileFollowsItsSwitches) {
  // The shipped file holds only a debug notice and a past one.
  EXPECT_FALSE(fetchNotice());
  simulator->setServiceModalYaml(kActiveNotice);
  auto notice = fetchNotice();
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->title, "Wartung");
  EXPECT_EQ(notice->html, "<p>Heute keine Bestellungen.</p>");
  // The status replaces the answer but leaves the YAML in place, which is why going back to 200
  // brings the notice back without setting it again.
  simulator->setServiceModalStatus(503);
  EXPECT_FALSE(fetchNotice());
  simulator->setServiceModalStatus(200);
  EXPECT_TRUE(fetchNotice());
  // Four fetches made four requests: neither a notice nor a failure is kept and reused, and the
  // 503 is not retried.
  EXPECT_EQ(simulator->serviceModalRequests(), 4);
}

TEST_F(SimulatorSwitchesTest, SilentNoticeFileGivesUpAfterThirtySeconds) {
  simulator->setServiceModalYaml(kActiveNotice);
  simulator->setServiceModalStalled(true);
  auto pending = ServiceModalService::instance().fetchActiveModal(tenantOn(website));
  // The request must have arrived before the clock moves. Otherwise the test could time a
  // connection still being made rather than a silent server.
  ASSERT_TRUE(pumpUntil(clock, [&] { return simulator->serviceModalRequests() == 1; }));
  // One millisecond short of the limit the fetch must still be waiting. The sockets are pumped so
  // that an answer or an early failure would have the chance to show.
  clock.advance(ServiceModalService::kFetchTimeoutMs - 1);
  pumpSockets();
  EXPECT_FALSE(pending.isReady());
  clock.advance(1);
  ASSERT_TRUE(pumpUntil(clock, [&] { return pending.isReady(); }));
  // Giving up counts as having no notice: the future completes with an empty value, not with an
  // error.
  EXPECT_FALSE(pending.value());
}

TEST_F(SimulatorSwitchesTest, SilentBridgeFailsWithTheTimeOutCodeAfterThirtySeconds) {
  auto bridge = PublicDataService::getInstance(
      EnvironmentTenant::getEnvironment(Tenant::orv, AppMode::local));
  simulator->setBridgeStalled(true);
  auto pending = bridge->get("public.check.endpoint", Json{{"version", "1.0.0"}});
  // The clock moves before any socket has been pumped, so the limit is counted from the call to
  // get(), not from the moment the simulator receives the request.
  clock.advance(PublicDataService::kRequestTimeoutMs - 1);
  pumpSockets();
  EXPECT_FALSE(pending.isReady());
  clock.advance(1);
  // The time-out arrives as an ordinary result with success set to false, so await() can read its
  // value without an exception.
  Json result = await(pending);
  EXPECT_EQ(result["success"], false);
  EXPECT_EQ(result["error-code"], 110) << result.dump();

  // The same bridge object is used again, which shows that a timed-out request does not spoil the
  // ones after it.
  simulator->setBridgeStalled(false);
  Json answered = await(bridge->get("public.check.endpoint", Json{{"version", "1.0.0"}}));
  EXPECT_EQ(answered["success"], true) << answered.dump();
}

TEST_F(SimulatorSwitchesTest, VersionCheckFollowsItsSwitch) {
  auto bridge = PublicDataService::getInstance(
      EnvironmentTenant::getEnvironment(Tenant::orv, AppMode::local));
  const Json kwargs{{"identifier", "app-mensalo"}, {"version", "1.0.0"}};
  // The version is accepted before the switch is set, so the refusal below can only come from the
  // switch.
  EXPECT_EQ(await(bridge->get("public.check.endpoint", kwargs))["success"], true);
  // The minimum of 2.1.0 lies above the 1.0.0 that is sent, so the check refuses it and hands the
  // "update" map back as the body.
  simulator->setVersionCheck(Json{{"minimumVersion", "2.1.0"},
                                  {"update",
                                   {{"title", "Bitte aktualisieren"},
                                    {"version", "2.1.0"},
                                    {"linuxLink", "https://www.mensalo.example/app"}}}});
  Json refused = await(bridge->get("public.check.endpoint", kwargs));
  EXPECT_EQ(refused["success"], false);
  EXPECT_EQ(refused["body"]["title"], "Bitte aktualisieren") << refused.dump();
  EXPECT_EQ(refused["body"]["version"], "2.1.0");
}

// The program, switched over its control requests as a test in another process would.
TEST(SimulatorProgramSwitches, ControlRequestsSwitchTheRunningProgram) {
  VirtualClock clock;
  // The constructor returns only after the program has printed its first line, so requests can
  // follow at once.
  test::SimulatorProcess program;
  ASSERT_TRUE(program.started()) << program.firstLine();
  const TenantConfig config = tenantOn(program.httpUrl());
  auto fetch = [&] {
    auto f = ServiceModalService::instance().fetchActiveModal(config);
    EXPECT_TRUE(pumpUntil(clock, [&] { return f.isReady(); }));
    return f.value();
  };
  EXPECT_FALSE(fetch());
  EXPECT_EQ(program.setServiceModal(kActiveNotice), 204);
  EXPECT_TRUE(fetch());
  EXPECT_EQ(program.setServiceModalStatus(404), 204);
  EXPECT_FALSE(fetch());
  EXPECT_EQ(program.setServiceModalStatus(200), 204);

  // The port is needed only while the environment is built. The bridge keeps what it was given, so
  // the shared setting can go back to 0 before the first request.
  EnvironmentTenant::setLocalPort(program.port());
  auto bridge = PublicDataService::getInstance(
      EnvironmentTenant::getEnvironment(Tenant::orv, AppMode::local));
  EnvironmentTenant::setLocalPort(0);
  // An empty update map is enough for a refusal: the comparison with the minimum version decides,
  // not the texts.
  EXPECT_EQ(program.setVersionCheck(Json{{"minimumVersion", "9.0.0"}, {"update", Json::object()}}),
            204);
  auto refused = bridge->get("public.check.endpoint", Json{{"version", "1.0.0"}});
  ASSERT_TRUE(pumpUntil(clock, [&] { return refused.isReady(); }));
  EXPECT_EQ(refused.value()["success"], false);

  struct Bad {
    const char* request;
    const char* body;
    int status;
  };
  // A known switch with a value it cannot read answers 400, and an unknown path answers 404.
  const Bad bad[] = {
      {"/control/service-modal?status=abc", "", 400},
      {"/control/service-modal?stalled=maybe", "", 400},
      {"/control/version-check", "[1, 2]", 400},
      {"/control/no-such-switch", "", 404},
  };
  for (const Bad& b : bad)
    EXPECT_EQ(program.post(b.request, b.body), b.status) << b.request;
  EXPECT_TRUE(fetch());  // the refused requests changed nothing
}

TEST_F(SimulatorSwitchesTest, ControlRequestsAreRefusedUnlessEnabled) {
  // The in-process simulator keeps its switches to the setters unless told otherwise.
  SoupSession* http = soup_session_new();
  const std::string url = website + "control/service-modal";
  SoupMessage* msg = soup_message_new("POST", url.c_str());
  // The bytes are used in place without a copy, which a string literal allows because it lives as
  // long as the program. Four is the length of "x: 1".
  GBytes* body = g_bytes_new_static("x: 1", 4);
  soup_message_set_request_body_from_bytes(msg, "text/plain", body);
  g_bytes_unref(body);
  bool done = false;
  struct Out {
    bool* done;
  } out{&done};
  soup_session_send_and_read_async(
      http, msg, G_PRIORITY_DEFAULT, nullptr,
      [](GObject* s, GAsyncResult* r, gpointer d) {
        // The finish call hands over the reply, which has to be released here; it is null when the
        // request failed.
        GBytes* b = soup_session_send_and_read_finish(SOUP_SESSION(s), r, nullptr);
        if (b != nullptr) g_bytes_unref(b);
        *static_cast<Out*>(d)->done = true;
      },
      &out);
  ASSERT_TRUE(pumpUntil(clock, [&] { return done; }));
  EXPECT_EQ(soup_message_get_status(msg), 404u);
  // The status alone would not show whether the text had been taken before the refusal.
  EXPECT_NE(simulator->serviceModalYaml(), "x: 1");
  g_object_unref(msg);
  g_object_unref(http);
}

}  // namespace
}  // namespace mensalo

#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "mensalo/async/virtual_clock.h"
#include "mensalo/wamp/client.h"
#include "mensalo/wamp/errors.h"
#include "simulator.h"
#include "src/config/environment.h"
#include "src/services/public_data_service.h"
#include "tests/platform/wamp/pump_until.h"

namespace mensalo {
namespace {

class SimulatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    simulator = std::make_unique<simulator::ServiceSimulator>(
        simulator::loadSimulatorData(SERVICE_SIMULATOR_DATA_DIR));
    std::string error;
    ASSERT_TRUE(simulator->listen(0, &error)) << error;
    EnvironmentTenant::setLocalPort(simulator->port());
  }
  void TearDown() override { EnvironmentTenant::setLocalPort(0); }

  // Signs in as the application does: the typed password becomes the stored key at the first
  // challenge.
  void signIn(const std::string& customer, const std::string& password) {
    Environment env = EnvironmentTenant::getEnvironment(Tenant::orv, AppMode::local);
    auth = std::make_shared<wamp::WampCraAuthentication>(password);
    auth->setChallengeHandler([this](const Json& extra) {
      auth->setSecret(wamp::deriveKey(auth->secret(), extra.value("salt", ""), 1000, 32));
    });
    client = std::make_unique<wamp::Client>(
        wamp::ClientConfig{customer, env.realm, auth, env.transport});
    listener = client->connect({5000}).listen(
        [this](const std::shared_ptr<wamp::Session>& s) { session = s; },
        [this](std::exception_ptr e) {
          try {
            std::rethrow_exception(e);
          } catch (const wamp::AbortError& a) {
            abortReason = a.reason();
          }
        },
        [this]() { ended = true; });
    ASSERT_TRUE(pumpUntil(clock, [&] { return session || ended; }));
  }

  template <typename T>
  T await(const Future<T>& f) {
    EXPECT_TRUE(pumpUntil(clock, [&] { return f.isReady(); }));
    return f.value();
  }

  VirtualClock clock;
  std::unique_ptr<simulator::ServiceSimulator> simulator;
  std::shared_ptr<wamp::WampCraAuthentication> auth;
  std::unique_ptr<wamp::Client> client;
  Subscription listener;
  std::shared_ptr<wamp::Session> session;
  std::string abortReason;
  bool ended = false;
};

TEST_F(SimulatorTest, DemoCustomerSignsInAndLoadsTheBootstrapRecords) {
  signIn("10001", "Mensa-Demo-1");
  ASSERT_TRUE(session) << abortReason;
  EXPECT_EQ(session->authRole(), "user");
  auto c = await(session->call("mensalo.get.caller.client"));
  EXPECT_EQ(c.args[0]["costCenterName"], "Grundschule am Park");
  auto company = await(session->call("mensalo.get.caller.company.data"));
  EXPECT_EQ(company.args[0]["companyName"], "Mensalo Schulverpflegung GmbH");
  auto contract = await(session->call("mensalo.get.caller.change.contract"));
  EXPECT_EQ(contract.kwargs["changeDialogContentAppLinkName"], "Zur Webseite");
  auto groups = await(session->call("mensalo.get.caller.upgrade.client.groups"));
  EXPECT_EQ(groups.args.size(), 1u);
}

TEST_F(SimulatorTest, AdministratorGetsItsRole) {
  signIn("90001", "Admin-Demo-1");
  ASSERT_TRUE(session);
  EXPECT_EQ(session->authRole(), "admin");
}

TEST_F(SimulatorTest, WrongPasswordIsRefused) {
  signIn("10001", "Mensa-Demo-2");
  EXPECT_FALSE(session);
  EXPECT_TRUE(ended);
  EXPECT_EQ(abortReason, "wamp.error.not_authorized");
}

TEST_F(SimulatorTest, TopicsReachTheClientAndUnsubscribeInTheBackendsForm) {
  signIn("10002", "Mensa-Demo-2");
  ASSERT_TRUE(session);
  auto sub = await(session->subscribe("mensalo.cart.changed"));
  std::vector<Json> heard;
  auto l = sub->events().listen([&](const wamp::Event& e) { heard.push_back(e.args); });
  EXPECT_EQ(simulator->router()->publish("mensalo.cart.changed", Json::array({"10002"})), 1u);
  ASSERT_TRUE(pumpUntil(clock, [&] { return !heard.empty(); }));
  EXPECT_EQ(heard[0], Json::array({"10002"}));
  // The simulator answers [35, id, -1], which only the application's serializer accepts.
  auto gone = sub->unsubscribe();
  ASSERT_TRUE(pumpUntil(clock, [&] { return gone.isReady(); }));
  EXPECT_TRUE(gone.hasValue());
  EXPECT_EQ(simulator->router()->subscriberCount("mensalo.cart.changed"), 0u);
}

TEST_F(SimulatorTest, PublicBridgeAnswersThePublicProcedures) {
  auto bridge = PublicDataService::getInstance(
      EnvironmentTenant::getEnvironment(Tenant::orv, AppMode::local));
  struct Case {
    const char* procedure;
    Json kwargs;
    bool success;
    const char* bodyKey;  // a key expected in "body" when it fails
  };
  const Case cases[] = {
      {"public.check.endpoint", Json{{"identifier", "app-mensalo"}, {"version", "1.0.0"}}, true,
       ""},
      {"public.check.endpoint", Json{{"identifier", "app-mensalo"}, {"version", "0.9.3"}}, false,
       "version"},
      {"public.send.password.forgotten", Json{{"number", "10001"}, {"language", "de"}}, true, ""},
      {"public.send.password.forgotten", Json{{"number", "99999"}}, false, "userMessage"},
      {"public.send.customer.number.forgotten", Json{{"email", "jonas.beispiel@mensalo.example"}},
       true, ""},
      {"public.send.customer.number.forgotten", Json{{"email", "nobody@mensalo.example"}}, false,
       "userMessage"},
      {"get.caller.client", Json::object(), false, "userMessage"},  // needs a session
      {"public.no.such.thing", Json::object(), false, "error"},
  };
  for (const auto& c : cases) {
    Json result = await(bridge->get(c.procedure, c.kwargs));
    EXPECT_EQ(result["success"], c.success) << c.procedure << " " << result.dump();
    if (!c.success) {
      EXPECT_TRUE(result["body"].contains(c.bodyKey)) << c.procedure << result.dump();
    }
  }
  EXPECT_EQ(simulator->sentMails().size(), 2u);
}

TEST_F(SimulatorTest, BridgeRefusesAnotherToken) {
  auto env = EnvironmentTenant::getEnvironment(Tenant::orv, AppMode::local);
  env.clientId = "another-client";  // a separate instance with its own token
  auto bridge = PublicDataService::getInstance(env, std::nullopt, "abcdef");
  Json result = await(bridge->get("public.check.endpoint", Json{{"version", "1.0.0"}}));
  EXPECT_EQ(result["success"], false);
  EXPECT_EQ(result["body"]["userMessage"], "invalid token");
}

TEST_F(SimulatorTest, ServesTheMaintenanceNoticeFile) {
  SoupSession* http = soup_session_new();
  std::string url = "http://127.0.0.1:" + std::to_string(simulator->port()) + "/service-modal.yml";
  SoupMessage* msg = soup_message_new("GET", url.c_str());
  GBytes* body = nullptr;
  bool done = false;
  struct Out {
    GBytes** body;
    bool* done;
  } out{&body, &done};
  soup_session_send_and_read_async(
      http, msg, G_PRIORITY_DEFAULT, nullptr,
      [](GObject* s, GAsyncResult* r, gpointer d) {
        auto* o = static_cast<Out*>(d);
        *o->body = soup_session_send_and_read_finish(SOUP_SESSION(s), r, nullptr);
        *o->done = true;
      },
      &out);
  ASSERT_TRUE(pumpUntil(clock, [&] { return done; }));
  EXPECT_EQ(soup_message_get_status(msg), 200u);
  ASSERT_NE(body, nullptr);
  std::string text(static_cast<const char*>(g_bytes_get_data(body, nullptr)),
                   g_bytes_get_size(body));
  EXPECT_NE(text.find("debug: true"), std::string::npos);
  g_bytes_unref(body);
  g_object_unref(msg);
  g_object_unref(http);
}

// The program itself, as ./run starts it: it says where it listens and serves sign-ins there.
TEST(SimulatorProgram, StartsOnAChosenPort) {
  VirtualClock clock;
  const char* argv[] = {SERVICE_SIMULATOR_BINARY, "--port", "0", nullptr};
  GPid pid = 0;
  int out = -1;
  ASSERT_TRUE(g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr,
                                       G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid, nullptr,
                                       &out, nullptr, nullptr));
  GIOChannel* channel = g_io_channel_unix_new(out);
  gchar* line = nullptr;
  g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr);  // blocks until it listens
  std::string first = line != nullptr ? line : "";
  g_free(line);
  int port = 0;
  auto at = first.find("localhost:");
  if (at != std::string::npos) port = std::atoi(first.c_str() + at + 10);
  ASSERT_GT(port, 0) << first;

  EnvironmentTenant::setLocalPort(port);
  auto env = EnvironmentTenant::getEnvironment(Tenant::orv, AppMode::local);
  EnvironmentTenant::setLocalPort(0);
  auto auth = std::make_shared<wamp::WampCraAuthentication>(
      wamp::deriveKey("Mensa-Demo-1", "demo-salt-10001", 1000, 32));
  wamp::Client client({"10001", env.realm, auth, env.transport});
  std::shared_ptr<wamp::Session> session;
  bool ended = false;
  auto l = client.connect({}).listen([&](const std::shared_ptr<wamp::Session>& s) { session = s; },
                                     {}, [&]() { ended = true; });
  EXPECT_TRUE(pumpUntil(clock, [&] { return session || ended; }));
  EXPECT_TRUE(session);
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  g_spawn_close_pid(pid);
  g_io_channel_unref(channel);
  close(out);
  EXPECT_TRUE(WIFEXITED(status));
}

}  // namespace
}  // namespace mensalo

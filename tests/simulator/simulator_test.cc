/*
 * Drives the simulator the way its clients do: signed-in WAMP sessions, the public HTTP bridge,
 * plain HTTP requests and raw WebSockets or TCP sockets for input that a proper client would not
 * send. The fixture starts a simulator in the test process, and signIn() leaves its outcome in the
 * session, abortReason and ended members that the tests then read. Simulator and client share the
 * main loop, so a test has to pump it to get an answer. Virtual time moves only the timers; limits
 * on the kernel's own work use real time. The last test runs the separate program.
 */
#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>

#include "mensalo/async/virtual_clock.h"
#include "mensalo/wamp/client.h"
#include "mensalo/wamp/errors.h"
#include "mensalo/wamp/messages.h"
#include "simulator.h"
#include "src/config/environment.h"
#include "src/services/public_data_service.h"
#include "tests/platform/wamp/nested_list.h"
#include "tests/platform/wamp/pump_until.h"
#include "tests/platform/wamp/raw_websocket_client.h"

namespace mensalo {
namespace {

// The status stays 0 when the request does not finish while it is being pumped, so a check for 200
// fails as it should.
struct HttpAnswer {
  unsigned status = 0;
  std::string body;
};

// One GET as any HTTP client would send it, pumped on the loop.
HttpAnswer httpGet(VirtualClock& clock, const std::string& url) {
  SoupSession* http = soup_session_new();
  SoupMessage* msg = soup_message_new("GET", url.c_str());
  // The callback cannot capture anything, since libsoup takes a plain function pointer, so its
  // results travel through this struct.
  struct Out {
    GBytes* body = nullptr;
    bool done = false;
  } out;
  soup_session_send_and_read_async(
      http, msg, G_PRIORITY_DEFAULT, nullptr,
      [](GObject* s, GAsyncResult* r, gpointer d) {
        auto* o = static_cast<Out*>(d);
        o->body = soup_session_send_and_read_finish(SOUP_SESSION(s), r, nullptr);
        o->done = true;
      },
      &out);
  HttpAnswer answer;
  if (pumpUntil(clock, [&] { return out.done; })) {
    answer.status = soup_message_get_status(msg);
    if (out.body != nullptr) {
      // Copied with its length, because the bytes are not null-terminated, and before the unref
      // that may free them.
      answer.body.assign(static_cast<const char*>(g_bytes_get_data(out.body, nullptr)),
                         g_bytes_get_size(out.body));
      g_bytes_unref(out.body);
    }
  }
  g_object_unref(msg);
  g_object_unref(http);
  return answer;
}

// Holds one simulator and at most one signed-in client at a time. A test that signs in twice has
// to clear session and ended in between.
class SimulatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    simulator = std::make_unique<simulator::ServiceSimulator>(
        simulator::loadSimulatorData(SERVICE_SIMULATOR_DATA_DIR));
    std::string error;
    ASSERT_TRUE(simulator->listen(0, &error)) << error;
    // Must come after listen(), which picks the port, and before any getEnvironment() call that is
    // meant to reach this simulator.
    EnvironmentTenant::setLocalPort(simulator->port());
  }
  void TearDown() override { EnvironmentTenant::setLocalPort(0); }

  // Signs in as the application does: the typed password becomes the stored key at the first
  // challenge.
  void signIn(const std::string& customer, const std::string& password) {
    Environment env = EnvironmentTenant::getEnvironment(Tenant::orv, AppMode::local);
    // The handler below overwrites the secret with the derived key, so each sign-in needs a new
    // object that starts from the typed password again.
    auth = std::make_shared<wamp::WampCraAuthentication>(password);
    auth->setChallengeHandler([this](const Json& extra) {
      auth->setSecret(wamp::deriveKey(auth->secret(), extra.value("salt", ""), 1000, 32));
    });
    // Client, listener and session are members so that the connection outlives this method and the
    // test can go on using it.
    client = std::make_unique<wamp::Client>(
        wamp::ClientConfig{customer, env.realm, auth, env.transport});
    // The three callbacks take an opened session, an error and the end of the stream. An abort
    // leaves its reason for the test to check; an exception of another type is not caught here.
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
    // A refusal ends the stream without a session, so waiting for either one covers both outcomes.
    // Success here therefore does not mean that the customer is signed in, and callers check
    // session themselves.
    ASSERT_TRUE(pumpUntil(clock, [&] { return session || ended; }));
  }

  template <typename T>
  T await(const Future<T>& f) {
    EXPECT_TRUE(pumpUntil(clock, [&] { return f.isReady(); }));
    return f.value();
  }

  // What the simulator says from now on.
  std::vector<std::string>& capturedLog() {
    // Lines from before this call are not recorded, so tests call it just ahead of the part whose
    // messages they count. The returned reference sees later lines as they arrive.
    simulator->setLog([this](const std::string& line) { simulatorLog.push_back(line); });
    return simulatorLog;
  }

  // Members are destroyed from last to first: the session, listener and client go before the
  // simulator they talk to, and the clock goes last.
  VirtualClock clock;
  std::vector<std::string> simulatorLog;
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
  // This procedure answers with keyword arguments, unlike the two before it, whose records are the
  // first positional argument.
  EXPECT_EQ(contract.kwargs["changeDialogContentAppLinkName"], "Zur Webseite");
  // Only the second demo customer is asked for the next school year's client group.
  auto groups = await(session->call("mensalo.get.caller.upgrade.client.groups"));
  EXPECT_EQ(groups.args.size(), 0u);
}

TEST_F(SimulatorTest, OnlyTheSecondDemoCustomerIsOfferedAClientGroupChange) {
  signIn("10002", "Mensa-Demo-2");
  ASSERT_TRUE(session) << abortReason;
  auto groups = await(session->call("mensalo.get.caller.upgrade.client.groups"));
  ASSERT_EQ(groups.args.size(), 1u);
  EXPECT_EQ(groups.args[0]["name"], "Klasse 4b");
}

TEST_F(SimulatorTest, AdministratorGetsItsRole) {
  signIn("90001", "Admin-Demo-1");
  ASSERT_TRUE(session);
  EXPECT_EQ(session->authRole(), "admin");
}

TEST_F(SimulatorTest, WrongPasswordIsRefused) {
  // The password is a real one, but it belongs to customer 10002. The pair has to match, not just
  // the password.
  signIn("10001", "Mensa-Demo-2");
  EXPECT_FALSE(session);
  EXPECT_TRUE(ended);
  EXPECT_EQ(abortReason, "wamp.error.not_authorized");
}

TEST_F(SimulatorTest, TopicsReachTheClientAndUnsubscribeInTheBackendsForm) {
  signIn("10002", "Mensa-Demo-2");
  ASSERT_TRUE(session);
  // The subscription must be confirmed before anything is published, or the publish would find no
  // subscriber and return 0.
  auto sub = await(session->subscribe("mensalo.cart.changed"));
  std::vector<Json> heard;
  auto l = sub->events().listen([&](const wamp::Event& e) { heard.push_back(e.args); });
  // The result is the number of subscribers reached. The event itself is heard only after the loop
  // has run.
  EXPECT_EQ(simulator->router()->publish("mensalo.cart.changed", Json::array({"10002"})), 1u);
  ASSERT_TRUE(pumpUntil(clock, [&] { return !heard.empty(); }));
  EXPECT_EQ(heard[0], Json::array({"10002"}));
  // The simulator answers [35, id, -1], which only the application's serializer accepts.
  auto gone = sub->unsubscribe();
  ASSERT_TRUE(pumpUntil(clock, [&] { return gone.isReady(); }));
  EXPECT_TRUE(gone.hasValue());
  // The client's success is not enough: the router must have dropped the subscriber too, or it
  // would go on sending to it.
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
  // The bridge reports a refusal inside its result instead of throwing, so both outcomes are read
  // from the same map. For a success bodyKey is empty and is not looked at.
  for (const auto& c : cases) {
    Json result = await(bridge->get(c.procedure, c.kwargs));
    EXPECT_EQ(result["success"], c.success) << c.procedure << " " << result.dump();
    if (!c.success) {
      EXPECT_TRUE(result["body"].contains(c.bodyKey)) << c.procedure << result.dump();
    }
  }
  // Only the two accepted "forgotten" requests sent a mail; the unknown number and the unknown
  // address sent none.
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
  auto answer = httpGet(
      clock, "http://127.0.0.1:" + std::to_string(simulator->port()) + "/service-modal.yml");
  EXPECT_EQ(answer.status, 200u);
  EXPECT_NE(answer.body.find("debug: true"), std::string::npos);
}

TEST_F(SimulatorTest, RefusesAMessageNestedBeyondTheBoundAndGoesOnServing) {
  // Before any sign-in, as anything that reaches the port can send it.
  RawWebSocketClient raw("ws://127.0.0.1:" + std::to_string(simulator->port()) + "/wamp");
  // Waiting for "open or closed" lets a refused connection end the wait at once. The next line
  // then tells the two apart.
  ASSERT_TRUE(pumpUntil(clock, [&] { return raw.socket != nullptr || raw.closed; }));
  ASSERT_NE(raw.socket, nullptr);
  // The text is well-formed JSON, 5001 lists deep, so it can only be refused for its depth.
  std::string deep = "[99," + std::string(5000, '[') + std::string(5000, ']') + "]";
  soup_websocket_connection_send_text(raw.socket, deep.c_str());
  ASSERT_TRUE(pumpUntil(clock, [&] { return raw.closed; }));
  // The simulator says why before it closes: the one message heard is an ABORT, whose third
  // element is the reason. 1002 is the WebSocket close code for a protocol error.
  ASSERT_EQ(raw.heard.size(), 1u);
  EXPECT_EQ(Json::parse(raw.heard[0])[2], "wamp.error.protocol_violation");
  EXPECT_EQ(soup_websocket_connection_get_close_code(raw.socket), 1002);

  // Signed in: the call ends the connection, and the customer signs in again.
  signIn("10001", "Mensa-Demo-1");
  ASSERT_TRUE(session);
  auto refused = session->call("mensalo.get.caller.client", Json::array({nestedList(300)}));
  // Both things have to happen: the open call must fail rather than wait for ever, and the
  // client's stream must end.
  ASSERT_TRUE(pumpUntil(clock, [&] { return refused.isReady() && ended; }));
  EXPECT_TRUE(refused.hasError());
  EXPECT_EQ(abortReason, wamp::kCouldNotConnect);

  // signIn() waits for either of these, so values left from the first connection would end its
  // wait before the new one had opened.
  session.reset();
  ended = false;
  signIn("10001", "Mensa-Demo-1");
  ASSERT_TRUE(session);
  auto c = await(session->call("mensalo.get.caller.client"));
  EXPECT_EQ(c.args[0]["costCenterName"], "Grundschule am Park");
}

// Keys and procedures are right and only the type of a value is wrong. The same mistake has to
// give the same error and the same readable text over a session and over the bridge.
TEST_F(SimulatorTest, ArgumentsOfTheWrongTypeAreInvalidArguments) {
  const char* readable = "Eine Angabe hat nicht den erwarteten Typ.";
  struct Case {
    const char* procedure;
    Json kwargs;
  };
  const Case cases[] = {
      {"public.check.endpoint", Json{{"identifier", "app-mensalo"}, {"version", 100}}},
      {"public.send.password.forgotten", Json{{"number", 10001}}},
      {"public.send.customer.number.forgotten", Json{{"email", Json::array()}}},
  };
  signIn("10001", "Mensa-Demo-1");
  ASSERT_TRUE(session);
  auto bridge = PublicDataService::getInstance(
      EnvironmentTenant::getEnvironment(Tenant::orv, AppMode::local));
  for (const auto& c : cases) {
    // A session uses the full name with the "mensalo." prefix, while the bridge further down takes
    // the name without it.
    auto call = session->call(std::string("mensalo.") + c.procedure, nullptr, c.kwargs);
    ASSERT_TRUE(pumpUntil(clock, [&] { return call.isReady(); })) << c.procedure;
    try {
      // value() throws the call's error, so the line after it is reached only when the call
      // wrongly succeeded.
      call.value();
      ADD_FAILURE() << c.procedure << " succeeded";
    } catch (const wamp::WampError& e) {
      EXPECT_EQ(e.uri(), "wamp.error.invalid_argument") << c.procedure;
      EXPECT_EQ(e.kwargs().value("userMessage", ""), readable) << c.procedure;
    }
    Json overBridge = await(bridge->get(c.procedure, c.kwargs));
    EXPECT_EQ(overBridge["success"], false) << c.procedure;
    // Reading with a default turns an absent key into a failed comparison instead of an exception
    // that would end the loop.
    EXPECT_EQ(overBridge["body"].value("error", ""), "wamp.error.invalid_argument") << c.procedure;
    EXPECT_EQ(overBridge["body"].value("userMessage", ""), readable) << c.procedure;
  }
}

TEST_F(SimulatorTest, BridgeRefusesKeywordArgumentsNestedBeyondTheBound) {
  // The outermost value is a proper map, so its shape is as required and only the 3000 nested
  // lists inside can cause the refusal.
  std::string deep = R"({"version":)" + std::string(3000, '[') + std::string(3000, ']') + "}";
  // Brackets and quotes have to be escaped to stand in a query. The result belongs to the caller
  // and is freed once the address has been built.
  gchar* escaped = g_uri_escape_string(deep.c_str(), nullptr, FALSE);
  // The bridge takes the procedure name as a path, with slashes where the name has dots.
  std::string base = "http://127.0.0.1:" + std::to_string(simulator->port()) +
                     "/wamp/mensalo/public/check/endpoint?token=kemfro&realm=mensalo";
  auto refused = httpGet(clock, base + "&argumentsKeywords=" + escaped);
  g_free(escaped);
  EXPECT_EQ(refused.status, 400u);
  EXPECT_NE(refused.body.find("argumentsKeywords must be a JSON map"), std::string::npos);
  // The same address with a flat map is served, which rules out the token, the realm and the path
  // as causes of the refusal above.
  auto served = httpGet(clock, base + "&argumentsKeywords=%7B%22version%22%3A%221.0.0%22%7D");
  EXPECT_EQ(served.status, 200u) << served.body;
}

// Many clients at once: none is turned away while the simulator is busy and accepts nobody.
TEST_F(SimulatorTest, AcceptQueueHoldsManyClientsConnectingAtOnce) {
  const int clients = 200;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(simulator->port()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::vector<pollfd> sockets;
  for (int i = 0; i < clients; ++i) {
    // Without blocking, connect() returns before the handshake is done, so all 200 attempts are
    // under way together. Its result is not checked for that reason; poll() and SO_ERROR give the
    // outcome later.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(fd, 0);
    connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    sockets.push_back({fd, POLLOUT, 0});
  }
  // The loop does not run here, so the kernel's queue alone holds the connections.
  int connected = 0;
  // Three seconds of real time, because the kernel completes the connections and the virtual clock
  // has no effect on it.
  gint64 end = g_get_monotonic_time() + 3 * G_USEC_PER_SEC;
  while (connected < clients && g_get_monotonic_time() < end) {
    poll(sockets.data(), sockets.size(), 100);
    // Counted afresh in each turn: poll() reports a connected socket as writable every time, so
    // adding up over turns would count it more than once.
    connected = 0;
    for (auto& s : sockets) {
      // A failed connection is reported as writable too. Only a pending error of 0 tells that the
      // socket is really connected.
      int error = 0;
      socklen_t length = sizeof error;
      if ((s.revents & POLLOUT) != 0 &&
          getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
        ++connected;
      }
    }
  }
  for (auto& s : sockets)
    close(s.fd);
  EXPECT_EQ(connected, clients);
}

TEST_F(SimulatorTest, ACallWhoseJsonCannotBeReadIsAProtocolViolation) {
  auto& log = capturedLog();
  const char* texts[] = {
      R"([48,1,{},"mensalo.get.caller.client",[],{"amount":1e400}])",
      R"([48,1,{},"mensalo.get.caller.client",["\ud800"]])",
  };
  // A violation closes the connection, so each text needs a socket of its own.
  for (const char* text : texts) {
    RawWebSocketClient raw("ws://127.0.0.1:" + std::to_string(simulator->port()) + "/wamp");
    ASSERT_TRUE(pumpUntil(clock, [&] { return raw.socket != nullptr || raw.closed; }));
    ASSERT_NE(raw.socket, nullptr);
    soup_websocket_connection_send_text(raw.socket, text);
    ASSERT_TRUE(pumpUntil(clock, [&] { return raw.closed; })) << text;
    ASSERT_EQ(raw.heard.size(), 1u) << text;
    Json abort = Json::parse(raw.heard[0]);
    EXPECT_EQ(abort[0], wamp::kAbort) << text;
    EXPECT_EQ(abort[1]["message"], "message that is not valid JSON") << text;
    EXPECT_EQ(abort[2], "wamp.error.protocol_violation") << text;
    EXPECT_EQ(soup_websocket_connection_get_close_code(raw.socket), wamp::kCloseProtocolError);
  }
  // One log line for each refused text, and no second line for the close that follows.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[0].find("message that is not valid JSON"), std::string::npos) << log[0];
}

// Up to the client's bound a message passes; beyond it the simulator says why it closes.
TEST_F(SimulatorTest, MessagesUpToTheClientsBoundPassAndLargerOnesAreClosedWith1009) {
  signIn("10001", "Mensa-Demo-1");
  ASSERT_TRUE(session);
  // The note of 10 MiB makes the call large while staying well under the bound, and the call is
  // still answered as usual.
  auto large = session->call("mensalo.get.caller.client", nullptr,
                             Json{{"note", std::string(10 * 1024 * 1024, 'x')}});
  ASSERT_TRUE(pumpUntil(clock, [&] { return large.isReady(); }, 60000));
  ASSERT_TRUE(large.hasValue());
  EXPECT_EQ(large.value().args[0]["costCenterName"], "Grundschule am Park");

  // Captured only now, so that the sign-in and the large call add nothing to the count checked at
  // the end.
  auto& log = capturedLog();
  RawWebSocketClient raw("ws://127.0.0.1:" + std::to_string(simulator->port()) + "/wamp");
  ASSERT_TRUE(pumpUntil(clock, [&] { return raw.socket != nullptr || raw.closed; }));
  ASSERT_NE(raw.socket, nullptr);
  // The head of a masked text frame one byte over the bound; the simulator gives up before its
  // payload.
  std::uint64_t length = wamp::kMaxIncomingMessageBytes + 1;
  // 0x81 stands for a final text frame. 0xff is the mask bit plus 127, which says that the length
  // follows as eight bytes, highest first; one byte over 64 MiB gives 00 00 00 00 04 00 00 01. The
  // masking key of four bytes ends the head, 14 bytes in all.
  std::string head = {'\x81', '\xff'};
  for (int shift = 56; shift >= 0; shift -= 8)
    head += static_cast<char>((length >> shift) & 0xFF);
  head += std::string(4, '\x5a');
  // Written to the stream beneath the WebSocket, because the library's own send would need a real
  // payload of that size.
  GOutputStream* out =
      g_io_stream_get_output_stream(soup_websocket_connection_get_io_stream(raw.socket));
  ASSERT_TRUE(g_output_stream_write_all(out, head.data(), head.size(), nullptr, nullptr, nullptr));
  ASSERT_TRUE(pumpUntil(clock, [&] { return raw.closed; }));
  EXPECT_EQ(soup_websocket_connection_get_close_code(raw.socket), wamp::kCloseTooBig);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("larger than 64 MiB"), std::string::npos) << log[0];
}

// A socket that opens no session is closed after a few seconds, so that idle ones do not pile up:
// one that says nothing, and one that says HELLO but never answers the challenge.
TEST_F(SimulatorTest, AWebSocketThatOpensNoSessionInTimeIsClosed) {
  auto& log = capturedLog();
  const std::int64_t limit = simulator::ServiceSimulator::kOpeningTimeLimitMs;
  const std::string url = "ws://127.0.0.1:" + std::to_string(simulator->port()) + "/wamp";
  RawWebSocketClient silent(url);
  RawWebSocketClient hello(url);
  // Both connections have to be known to the router before the clock moves, or the counts below
  // would not cover them. The client's side of the second one must be open as well before it can
  // send HELLO.
  ASSERT_TRUE(pumpUntil(clock, [&] {
    return simulator->router()->connectionCount() == 2 && hello.socket != nullptr;
  }));
  soup_websocket_connection_send_text(
      hello.socket, R"([1,"mensalo",{"authid":"10001","authmethods":["wampcra"]}])");
  ASSERT_TRUE(pumpUntil(clock, [&] { return !hello.heard.empty(); }));
  EXPECT_EQ(Json::parse(hello.heard[0])[0], wamp::kChallenge);

  // One millisecond before the limit both are still there. At the limit the router drops both
  // within advance() itself, before the sockets have been pumped to tell the clients.
  clock.advance(limit - 1);
  EXPECT_EQ(simulator->router()->connectionCount(), 2u);
  clock.advance(1);
  EXPECT_EQ(simulator->router()->connectionCount(), 0u);
  ASSERT_TRUE(pumpUntil(clock, [&] { return silent.closed && hello.closed; }));
  EXPECT_EQ(soup_websocket_connection_get_close_code(silent.socket), 1008);
  // A client that never said HELLO gets only the close code. The other has heard the challenge and
  // then an ABORT with the reason, which makes two messages.
  EXPECT_TRUE(silent.heard.empty());
  ASSERT_EQ(hello.heard.size(), 2u);
  EXPECT_EQ(Json::parse(hello.heard[1])[2], "wamp.error.timeout");
  ASSERT_EQ(log.size(), 2u);
  const std::string within = " within " + std::to_string(limit) + " ms";
  EXPECT_NE(log[0].find("no HELLO" + within), std::string::npos) << log[0];
  EXPECT_NE(log[1].find("no AUTHENTICATE" + within), std::string::npos) << log[1];

  // A session that has opened is left alone.
  signIn("10001", "Mensa-Demo-1");
  ASSERT_TRUE(session);
  // Goes past the limit counted from the sign-in, so a timer left running after the session opened
  // would end it here.
  clock.advance(limit + 1);
  EXPECT_TRUE(session->isConnected());
  EXPECT_EQ(await(session->call("mensalo.get.caller.client")).args[0]["costCenterName"],
            "Grundschule am Park");
}

// Out of file descriptors, the simulator cannot take a waiting client; it says so, tries again,
// and serves it (and everyone after) once descriptors are free.
TEST_F(SimulatorTest, KeepsAcceptingAfterRunningOutOfFileDescriptors) {
  auto& log = capturedLog();
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
  rlimit low = before;
  // A low limit keeps the number of descriptors to use up small. Only the soft limit is lowered,
  // since an unprivileged process could not raise the hard one again.
  low.rlim_cur = std::min<rlim_t>(before.rlim_cur, 512);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  // The undefined-behaviour sanitizer checks a virtual call through a pipe the first time it meets
  // a type, which it cannot open while no descriptor is free: the retry's timer types are met now.
  {
    Timer warm;
    warm.start(1, [] {});
    warm.cancel();
  }
  // Every descriptor the process may still open is taken, but those for the clients. What earlier
  // tests still close when the loop runs is taken too, before and while the clients wait.
  std::vector<int> taken;
  // dup() fails once no descriptor is left, which ends the loop. The copies are kept in taken so
  // that they can be closed later.
  auto takeAll = [&] {
    for (int fd = dup(STDERR_FILENO); fd >= 0; fd = dup(STDERR_FILENO))
      taken.push_back(fd);
  };
  takeAll();
  // Shows that the descriptor limit stopped the loop and not some other failure of dup().
  EXPECT_EQ(errno, EMFILE);
  // Turns run until nothing is pending, with 1000 as a stop. Descriptors that a turn sets free are
  // taken again straight away.
  for (int turn = 0; turn < 1000 && g_main_context_iteration(nullptr, FALSE); ++turn)
    takeAll();
  const std::size_t count = 3;
  ASSERT_GT(taken.size(), count);
  // Exactly three descriptors are given back, one for each client socket. Once those exist, the
  // simulator has none left to accept with.
  for (std::size_t i = 0; i < count; ++i) {
    close(taken.back());
    taken.pop_back();
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(simulator->port()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const std::string request = "GET /service-modal.yml HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  std::vector<int> clients;
  for (std::size_t i = 0; i < count; ++i) {
    int client = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(client, 0);
    clients.push_back(client);
    // A blocking connect() succeeds although nobody accepts, because the kernel finishes the
    // handshake in its queue. The loop does not run between here and the wait below, so the
    // simulator has not yet noticed the clients.
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(send(client, request.data(), request.size(), 0),
              static_cast<ssize_t>(request.size()));
  }

  // Taking descriptors in each round keeps the simulator from accepting with one that the loop has
  // just freed. The result is stored and not asserted at once, so that the descriptors and the old
  // limit are given back even when the wait fails.
  const bool told = pumpUntil(clock, [&] {
    takeAll();
    return !log.empty();
  });
  for (int fd : taken)
    close(fd);
  setrlimit(RLIMIT_NOFILE, &before);
  ASSERT_TRUE(told);
  EXPECT_NE(log[0].find("cannot accept connections"), std::string::npos) << log[0];

  // Every client that waited is served once descriptors are free again.
  clock.advance(simulator::ServiceSimulator::kMaxAcceptRetryMs);
  std::vector<std::string> answers(count);
  // The simulator answers on this thread, so a recv() that blocked would stop the loop and wait
  // for an answer that could not come.
  for (int client : clients)
    fcntl(client, F_SETFL, O_NONBLOCK);
  // Each round tries all the clients and is done when every answer holds the blank line that ends
  // the HTTP headers. A recv() with nothing to read returns a negative number and adds nothing.
  ASSERT_TRUE(pumpUntil(clock, [&] {
    bool all = true;
    for (std::size_t i = 0; i < count; ++i) {
      char buffer[4096];
      ssize_t n = recv(clients[i], buffer, sizeof buffer, 0);
      if (n > 0) answers[i].append(buffer, static_cast<std::size_t>(n));
      all = all && answers[i].find("\r\n\r\n") != std::string::npos;
    }
    return all;
  }));
  for (std::size_t i = 0; i < count; ++i) {
    close(clients[i]);
    EXPECT_EQ(answers[i].rfind("HTTP/1.1 200", 0), 0u) << answers[i];
  }
  // The end of the shortage is logged as well, and nothing is logged after it.
  EXPECT_EQ(log.back(), "accepting connections again");
  // A client that connects afterwards is served too, so accepting goes on beyond the ones that had
  // been waiting.
  auto later = httpGet(clock, "http://127.0.0.1:" + std::to_string(simulator->port()) +
                                  "/service-modal.yml");
  EXPECT_EQ(later.status, 200u);
}

// The program itself, as ./run starts it: it says where it listens and serves sign-ins there.
TEST(SimulatorProgram, StartsOnAChosenPort) {
  VirtualClock clock;
  const char* argv[] = {SERVICE_SIMULATOR_BINARY, "--port", "0", nullptr};
  GPid pid = 0;
  int out = -1;
  // The flag leaves the child for waitpid() below, which needs its exit status.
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
  // Ten is the length of "localhost:". If that text is absent the port stays 0, and the check
  // below fails and shows the line that was printed instead.
  if (at != std::string::npos) port = std::atoi(first.c_str() + at + 10);
  ASSERT_GT(port, 0) << first;

  // Set only while the environment is built, which takes the port over; later tests find the
  // shared setting back at 0.
  EnvironmentTenant::setLocalPort(port);
  auto env = EnvironmentTenant::getEnvironment(Tenant::orv, AppMode::local);
  EnvironmentTenant::setLocalPort(0);
  // The key is derived in advance from the password and the customer's salt, so this sign-in needs
  // no challenge handler, unlike signIn() in the fixture.
  auto auth = std::make_shared<wamp::WampCraAuthentication>(
      wamp::deriveKey("Mensa-Demo-1", "demo-salt-10001", 1000, 32));
  wamp::Client client({"10001", env.realm, auth, env.transport});
  std::shared_ptr<wamp::Session> session;
  bool ended = false;
  auto l = client.connect({}).listen([&](const std::shared_ptr<wamp::Session>& s) { session = s; },
                                     {}, [&]() { ended = true; });
  // These checks let the test go on after a failure, so the program is still stopped and reaped.
  EXPECT_TRUE(pumpUntil(clock, [&] { return session || ended; }));
  EXPECT_TRUE(session);
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  g_spawn_close_pid(pid);
  g_io_channel_unref(channel);
  close(out);
  // True only if the program left through its own exit. Had SIGTERM simply killed it, the status
  // would tell of a signal, so this shows that it handles the request to stop.
  EXPECT_TRUE(WIFEXITED(status));
}

}  // namespace
}  // namespace mensalo

/*
 * Runs the WAMP client against a local router over real loopback sockets, covering sign-in, calls,
 * events, lost connections, keep-alive and refused messages. RouterServer puts a LocalRouter
 * behind a libsoup server, and the WampSocketTest fixture connects a Client to it and records the
 * session, the abort reasons and the end of the connection stream. Socket traffic moves while
 * pumpUntil iterates the GLib loop, whereas the client's timers follow the virtual clock, which a
 * test advances by hand. Tests therefore start an action first and then pump until its effect
 * shows.
 */
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include "loopback_relay.h"
#include "mensalo/async/virtual_clock.h"
#include "mensalo/wamp/client.h"
#include "mensalo/wamp/errors.h"
#include "mensalo/wamp/messages.h"
#include "mensalo/wamp/websocket_router_link.h"
#include "mensalo/wamp/websocket_transport.h"
#include "raw_websocket_client.h"
#include "tests/platform/wamp/pump_until.h"

namespace mensalo::wamp {
namespace {

// Serves a router at /wamp on a loopback port and keeps a reference to each accepted socket, so
// that a test can break it, write to it or read its close code.
class RouterServer {
 public:
  explicit RouterServer(std::shared_ptr<LocalRouter> router) : router_(std::move(router)) {
    server_ = soup_server_new(nullptr, nullptr);
    soup_server_add_websocket_handler(server_, "/wamp", nullptr, nullptr, &RouterServer::accept,
                                      this, nullptr);
    GError* error = nullptr;
    soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error);
    // Listening on port 0 leaves the choice to the system, so the real port is read back from the
    // server's own URI.
    GSList* uris = soup_server_get_uris(server_);
    port_ = static_cast<std::uint16_t>(g_uri_get_port(static_cast<GUri*>(uris->data)));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  ~RouterServer() {
    // The references taken in accept are given back before the server disconnects. The router is
    // released after this body, as a member.
    for (auto* c : accepted_)
      g_object_unref(c);
    soup_server_disconnect(server_);
    g_object_unref(server_);
  }
  std::uint16_t port() const { return port_; }
  std::string url(std::uint16_t port = 0) const {
    // Port 0 stands for this server's own port; another number leads through a relay or to a port
    // where nothing listens.
    return "ws://127.0.0.1:" + std::to_string(port ? port : port_) + "/wamp";
  }
  // Ends every accepted socket without a close frame.
  void breakSockets() {
    // Closing the stream beneath the WebSocket skips the closing handshake, so the client gets no
    // close code.
    for (auto* c : accepted_)
      g_io_stream_close(soup_websocket_connection_get_io_stream(c), nullptr, nullptr);
  }
  // The latest accepted socket, to speak to the client past the router.
  SoupWebsocketConnection* lastSocket() const { return accepted_.back(); }
  // Writes bytes onto the latest socket as they are, frame headers included.
  void writeRaw(const std::string& bytes) {
    // This goes around libsoup's framing, so the bytes must form a valid frame header themselves.
    // The write blocks until they are out.
    GOutputStream* out =
        g_io_stream_get_output_stream(soup_websocket_connection_get_io_stream(accepted_.back()));
    g_output_stream_write_all(out, bytes.data(), bytes.size(), nullptr, nullptr, nullptr);
  }

 private:
  static void accept(SoupServer*, SoupServerMessage*, const char*, SoupWebsocketConnection* c,
                     gpointer data) {
    auto* self = static_cast<RouterServer*>(data);
    // The extra reference keeps the socket readable for state and close code after the router has
    // let go of it.
    self->accepted_.push_back(SOUP_WEBSOCKET_CONNECTION(g_object_ref(c)));
    serveRouterOnWebSocket(self->router_, c);
  }

  std::shared_ptr<LocalRouter> router_;
  SoupServer* server_;
  std::uint16_t port_ = 0;
  std::vector<SoupWebsocketConnection*> accepted_;
};

// Binds to port 0 to learn a free number, then closes the socket without ever listening, so that a
// connect to that port is refused.
std::uint16_t unusedPort() {
  GSocket* s =
      g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr);
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
  g_socket_bind(s, address, FALSE, nullptr);
  GSocketAddress* bound = g_socket_get_local_address(s, nullptr);
  auto port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
  g_object_unref(bound);
  g_object_unref(address);
  g_object_unref(loopback);
  g_socket_close(s, nullptr);
  g_object_unref(s);
  return port;
}

// Members are destroyed in reverse order: session and listener before the client, the client
// before the server, and the clock last. Keep that order when adding members, since the callbacks
// write into this fixture.
class WampSocketTest : public ::testing::Test {
 protected:
  VirtualClock clock;
  std::shared_ptr<LocalRouter> router = std::make_shared<LocalRouter>("mensalo");
  RouterServer server{router};
  std::unique_ptr<Client> client;
  Subscription listener;
  std::shared_ptr<Session> session;
  std::vector<std::string> reasons;
  bool ended = false;

  void SetUp() override {
    // The router stores the derived key, not the password. connect derives its secret with the
    // same salt, iterations and length, so the two match only for the same password.
    router->addPrincipal(
        {"4711", deriveKey("Geheim123!", "s4lt-XYZ", 1000, 32), "user", "s4lt-XYZ"});
    router->registerProcedure("mensalo.echo", [](const LocalRouter::CallContext& c, auto reply) {
      reply->result(c.args, c.kwargs);
    });
  }

  // Starts connecting and returns at once; the caller must pump. Without a ping value no interval
  // is passed on.
  void connect(const std::string& url, const std::string& secret, std::optional<int> ping = {}) {
    auto auth = std::make_shared<WampCraAuthentication>(deriveKey(secret, "s4lt-XYZ", 1000, 32));
    client = std::make_unique<Client>(
        ClientConfig{"4711", "mensalo", auth, std::make_shared<WebSocketTransport>(url)});
    listener =
        client->connect({ping}).listen([this](const std::shared_ptr<Session>& s) { session = s; },
                                       [this](std::exception_ptr e) {
                                         // An exception_ptr can only be inspected by rethrowing
                                         // it. Reason and message are stored as one string joined
                                         // by a bar, which the tests split again; an error of
                                         // another type would leave this handler uncaught.
                                         try {
                                           std::rethrow_exception(e);
                                         } catch (const AbortError& a) {
                                           reasons.push_back(a.reason() + "|" + a.message());
                                         }
                                       },
                                       [this]() { ended = true; });
  }

  bool signIn(std::optional<int> ping = {}) {
    connect(server.url(), "Geheim123!", ping);
    // Waiting for ended as well makes a failed sign-in return false at once instead of running
    // into the time bound. A session left from an earlier round would satisfy the wait
    // immediately, so loops must reset it first.
    return pumpUntil(clock, [&] { return session || ended; }) && session;
  }
};

TEST_F(WampSocketTest, SignsInCallsAndHearsEvents) {
  ASSERT_TRUE(signIn());
  EXPECT_EQ(session->authRole(), "user");
  auto result = session->call("mensalo.echo", Json::array({"x"}));
  ASSERT_TRUE(pumpUntil(clock, [&] { return result.isReady(); }));
  EXPECT_EQ(result.value().args, Json::array({"x"}));

  auto sub = session->subscribe("mensalo.cart");
  ASSERT_TRUE(pumpUntil(clock, [&] { return sub.isReady(); }));
  std::vector<Json> heard;
  auto l = sub.value()->events().listen([&](const Event& e) { heard.push_back(e.kwargs); });
  router->publish("mensalo.cart", Json::array(), Json{{"count", 2}});
  ASSERT_TRUE(pumpUntil(clock, [&] { return !heard.empty(); }));
  EXPECT_EQ(heard[0], (Json{{"count", 2}}));
  auto gone = sub.value()->unsubscribe();
  ASSERT_TRUE(pumpUntil(clock, [&] { return gone.isReady(); }));
  // The count shows that the unsubscribe reached the router and did not just end the listening on
  // the client.
  EXPECT_EQ(router->subscriberCount("mensalo.cart"), 0u);
}

TEST_F(WampSocketTest, RefusedSocketIsCouldNotConnect) {
  connect(server.url(unusedPort()), "Geheim123!");
  ASSERT_TRUE(pumpUntil(clock, [&] { return ended; }));
  ASSERT_EQ(reasons.size(), 1u);
  // rfind with position 0 tests for a prefix; what follows it is left open.
  EXPECT_EQ(reasons[0].rfind(std::string(kCouldNotConnect) + "|Could not connect to server. ", 0),
            0u)
      << reasons[0];
}

TEST_F(WampSocketTest, WrongPasswordIsTheRoutersAbort) {
  connect(server.url(), "falsch");
  ASSERT_TRUE(pumpUntil(clock, [&] { return ended; }));
  ASSERT_EQ(reasons.size(), 1u);
  // The reason before the bar comes from the router, unlike the kCouldNotConnect of a refused
  // socket.
  EXPECT_EQ(reasons[0].substr(0, reasons[0].find('|')), "wamp.error.not_authorized");
  EXPECT_FALSE(session);
}

TEST_F(WampSocketTest, GoodbyeDuringOpeningEndsWithoutError) {
  router->setGoodbyeOnHello(true);
  connect(server.url(), "Geheim123!");
  ASSERT_TRUE(pumpUntil(clock, [&] { return ended; }));
  EXPECT_TRUE(reasons.empty());
}

TEST_F(WampSocketTest, CloseCodesOfTheRouter) {
  struct Case {
    const char* name;
    std::function<void()> close;
    bool loss;
  };
  // Code 1000 ends the session but neither ends the stream nor reports an error. The other two
  // count as a loss, with one reason and the end of the stream.
  const Case cases[] = {
      {"1000", [&] { router->dropConnections(1000); }, false},
      {"1001", [&] { router->dropConnections(1001); }, true},
      {"no close frame", [&] { server.breakSockets(); }, true},
  };
  for (const auto& c : cases) {
    // Without this reset signIn would return with the session of the previous case.
    session.reset();
    reasons.clear();
    ended = false;
    ASSERT_TRUE(signIn()) << c.name;
    auto s = session;
    c.close();
    // The wait is for the session's own disconnect, because ended stays false after code 1000.
    ASSERT_TRUE(pumpUntil(clock, [&] { return s->onDisconnect().isReady(); })) << c.name;
    EXPECT_FALSE(s->isConnected()) << c.name;
    EXPECT_EQ(ended, c.loss) << c.name;
    EXPECT_EQ(reasons.size(), c.loss ? 1u : 0u) << c.name;
    if (c.loss) {
      EXPECT_EQ(reasons[0].substr(0, reasons[0].find('|')), kCouldNotConnect) << c.name;
    }
  }
}

TEST_F(WampSocketTest, UnansweredPingThroughAFrozenRelayIsALoss) {
  LoopbackRelay relay(server.port());
  connect(server.url(relay.port()), "Geheim123!", 5000);
  ASSERT_TRUE(pumpUntil(clock, [&] { return session || ended; }));
  ASSERT_TRUE(session);
  // Freezing must wait until the session is open, since the sign-in itself has to pass through the
  // relay.
  relay.freeze();
  // The deadline for 5000 is 8000 ms: after 7999 ms the session still stands, and the next
  // millisecond ends it.
  clock.advance(WebSocketTransport::watchdogMs(5000) - 1);
  EXPECT_TRUE(session->isConnected());
  clock.advance(1);
  ASSERT_TRUE(pumpUntil(clock, [&] { return ended; }));
  ASSERT_EQ(reasons.size(), 1u);
  EXPECT_EQ(reasons[0].substr(0, reasons[0].find('|')), kCouldNotConnect);
  EXPECT_FALSE(session->isConnected());
}

TEST_F(WampSocketTest, EveryPongRestartsTheWatchdog) {
  const int ping = 1500;  // libsoup then pings every second
  auto auth =
      std::make_shared<WampCraAuthentication>(deriveKey("Geheim123!", "s4lt-XYZ", 1000, 32));
  // The transport is built here and not through connect, because the test needs its pong count.
  auto transport = std::make_shared<WebSocketTransport>(server.url());
  client = std::make_unique<Client>(ClientConfig{"4711", "mensalo", auth, transport});
  listener = client->connect({ping}).listen(
      [this](const std::shared_ptr<Session>& s) { session = s; }, {}, [this]() { ended = true; });
  ASSERT_TRUE(pumpUntil(clock, [&] { return session || ended; }));
  ASSERT_TRUE(session);
  std::size_t pongs = transport->pongCount();
  // Stops 500 ms short of the first deadline, then waits in real time for a pong, which sets a new
  // deadline counted from this point of the virtual clock.
  clock.advance(WebSocketTransport::watchdogMs(ping) - 500);
  ASSERT_TRUE(pumpUntil(clock, [&] { return transport->pongCount() > pongs; }));
  // Without the restart the first deadline would pass here.
  clock.advance(WebSocketTransport::watchdogMs(ping) - 1);
  EXPECT_TRUE(session->isConnected());
  EXPECT_FALSE(ended);
  // The loop is not pumped between the two advances, so no further pong can be handled and the new
  // deadline falls exactly here.
  clock.advance(1);
  ASSERT_TRUE(pumpUntil(clock, [&] { return ended; }));
  EXPECT_FALSE(session->isConnected());
}

TEST_F(WampSocketTest, KeepAliveTimings) {
  EXPECT_EQ(WebSocketTransport::keepAliveSeconds(5000), 3u);
  EXPECT_EQ(WebSocketTransport::watchdogMs(5000), 8000);
  EXPECT_EQ(WebSocketTransport::keepAliveSeconds(0), 0u);
  // A short interval still gives 1 and not 0, because libsoup takes 0 as no pings at all.
  EXPECT_EQ(WebSocketTransport::keepAliveSeconds(900), 1u);
}

TEST_F(WampSocketTest, EventInTheSameWriteAsSubscribedIsDelivered) {
  // The router publishes as soon as it has confirmed the subscription, so the first event can
  // reach the client before the test has attached a listener.
  router->setAfterSubscribed([this](const std::string& topic) {
    router->publish(topic, Json::array(), {{"count", 1}});
  });
  ASSERT_TRUE(signIn());
  auto sub = session->subscribe("mensalo.cart");
  ASSERT_TRUE(pumpUntil(clock, [&] { return sub.isReady(); }));
  std::vector<Json> heard;
  // Both events must arrive in order although this listener comes late, so an early event has to
  // be kept until someone listens.
  auto l = sub.value()->events().listen([&](const Event& e) { heard.push_back(e.kwargs); });
  router->publish("mensalo.cart", Json::array(), Json{{"count", 2}});
  ASSERT_TRUE(pumpUntil(clock, [&] { return heard.size() == 2; }));
  EXPECT_EQ(heard, (std::vector<Json>{{{"count", 1}}, {{"count", 2}}}));
}

TEST_F(WampSocketTest, MessageNestedBeyondTheBoundFromTheServerIsALoss) {
  ASSERT_TRUE(signIn());
  auto pending = session->call("mensalo.never");
  // Far deeper than any stack would hold, were it read recursively.
  std::string deep = "[50,1,{},[" + std::string(100000, '[') + std::string(100001, ']') + "]";
  // The text is balanced, 100002 levels in all, so its depth is the fault and not its syntax.
  soup_websocket_connection_send_text(server.lastSocket(), deep.c_str());
  ASSERT_TRUE(pumpUntil(clock, [&] { return ended; }));
  ASSERT_EQ(reasons.size(), 1u);
  EXPECT_EQ(reasons[0], std::string(kCouldNotConnect) +
                            "|Connection lost. The server sent a message nested deeper than 256 "
                            "levels.");
  EXPECT_FALSE(session->isConnected());
  EXPECT_TRUE(pending.hasError());
  // The router hears why: the close code of a protocol error.
  ASSERT_TRUE(pumpUntil(clock, [&] {
    return soup_websocket_connection_get_state(server.lastSocket()) == SOUP_WEBSOCKET_STATE_CLOSED;
  }));
  // The closing handshake finishes after the client has reported the loss, hence the second wait
  // before the code is read.
  EXPECT_EQ(soup_websocket_connection_get_close_code(server.lastSocket()), kCloseProtocolError);
}

// Warnings of the WAMP library while it lives.
class LogCapture {
 public:
  LogCapture() {
    // The mask takes in all levels, fatal and recursive messages included, so one unexpected line
    // of any level would change the count a test checks.
    handler_ = g_log_set_handler(
        kLogDomain, GLogLevelFlags(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
        [](const gchar*, GLogLevelFlags, const gchar* message, gpointer data) {
          static_cast<LogCapture*>(data)->lines.emplace_back(message);
        },
        this);
  }
  ~LogCapture() { g_log_remove_handler(kLogDomain, handler_); }
  std::vector<std::string> lines;

 private:
  guint handler_ = 0;
};

// A text the client cannot use ends the session over a real socket as over any transport: the
// router hears why, the waiting call fails, and the log says it.
TEST_F(WampSocketTest, AMessageTheClientCannotUseIsAProtocolViolation) {
  struct Case {
    const char* text;
    std::string fault;
  };
  // The first text is malformed by its text id. The second is well formed, but its request id
  // belongs to no open call.
  const Case cases[] = {
      {R"([50,"1",[],{}])",
       "The server sent a message of type 50 in a form WAMP does not allow."},
      {"[50,99,{}]", "The server sent a RESULT for request 99, for which no call waits."},
  };
  // A procedure that never answers.
  router->registerProcedure("mensalo.hold", [](const LocalRouter::CallContext&, auto) {});
  for (const Case& c : cases) {
    // A new capture for each case, so that the count of exactly one line below starts from zero.
    LogCapture log;
    reasons.clear();
    ended = false;
    session.reset();
    ASSERT_TRUE(signIn()) << c.text;
    auto pending = session->call("mensalo.hold");
    soup_websocket_connection_send_text(server.lastSocket(), c.text);
    ASSERT_TRUE(pumpUntil(clock, [&] { return ended; })) << c.text;
    ASSERT_EQ(reasons.size(), 1u) << c.text;
    EXPECT_EQ(reasons[0], std::string(kCouldNotConnect) + "|Connection lost. " + c.fault);
    // The procedure gives no reply, so the call can only end through the loss of the connection.
    ASSERT_TRUE(pending.hasError()) << c.text;
    EXPECT_THROW(pending.value(), ConnectionClosedError) << c.text;
    ASSERT_EQ(log.lines.size(), 1u) << c.text;
    EXPECT_NE(log.lines[0].find(c.fault), std::string::npos) << log.lines[0];
    ASSERT_TRUE(pumpUntil(clock, [&] {
      return soup_websocket_connection_get_state(server.lastSocket()) ==
             SOUP_WEBSOCKET_STATE_CLOSED;
    }));
    EXPECT_EQ(soup_websocket_connection_get_close_code(server.lastSocket()), kCloseProtocolError);
  }
}

TEST_F(WampSocketTest, FrameOverTheBoundIsALossWithItsError) {
  ASSERT_TRUE(signIn());
  // The header of a text frame one byte over the bound; the client gives up before its payload.
  std::uint64_t length = WebSocketTransport::kMaxIncomingBytes + 1;
  // Byte 81 marks a final text frame, and 7f says that the length follows in 64 bits, unmasked as
  // from a server.
  std::string header = {'\x81', '\x7f'};
  // The length goes out with its highest byte first. One byte over 64 MiB is 67108865, written as
  // 00 00 00 00 04 00 00 01.
  for (int shift = 56; shift >= 0; shift -= 8)
    header += static_cast<char>((length >> shift) & 0xFF);
  server.writeRaw(header);
  ASSERT_TRUE(pumpUntil(clock, [&] { return ended; }));
  ASSERT_EQ(reasons.size(), 1u);
  EXPECT_EQ(reasons[0], std::string(kCouldNotConnect) +
                            "|Connection lost. The server sent a message larger than 64 MiB.");
  EXPECT_FALSE(session->isConnected());
}

TEST_F(WampSocketTest, LargestRealRepliesPassTheBound) {
  // Base64 turns these 4194304 bytes into 5592408 characters, so the frame is larger than the
  // payload but far below the bound.
  Bytes pdf(4 * 1024 * 1024);
  for (std::size_t i = 0; i < pdf.size(); ++i)
    pdf[i] = static_cast<std::uint8_t>(i * 31);
  router->registerProcedure("mensalo.pdf", [&pdf](const LocalRouter::CallContext&, auto reply) {
    reply->resultPayload(pdf);
  });
  ASSERT_TRUE(signIn());
  auto result = session->call("mensalo.pdf");
  ASSERT_TRUE(pumpUntil(
      clock, [&] { return result.isReady(); }, 60000));
  ASSERT_TRUE(result.hasValue());
  ASSERT_TRUE(result.value().payload);
  EXPECT_TRUE(*result.value().payload == pdf);
  EXPECT_TRUE(reasons.empty());
}

TEST_F(WampSocketTest, RouterRefusesAMessageNestedBeyondTheBoundAndGoesOnServing) {
  RawWebSocketClient raw(server.url());
  ASSERT_TRUE(pumpUntil(clock, [&] { return raw.socket != nullptr || raw.closed; }));
  ASSERT_NE(raw.socket, nullptr);
  // About 10 KB: deep enough to have ended a recursive reader, well within a frame's bound.
  std::string deep = "[1," + std::string(5000, '[') + std::string(5000, ']') + "]";
  soup_websocket_connection_send_text(raw.socket, deep.c_str());
  ASSERT_TRUE(pumpUntil(clock, [&] { return raw.closed; }));
  // The one text heard is the router's ABORT (type 3); it has to arrive before the close for the
  // peer to learn the reason.
  ASSERT_EQ(raw.heard.size(), 1u);
  EXPECT_EQ(
      raw.heard[0],
      R"([3,{"message":"message nested deeper than 256 levels"},"wamp.error.protocol_violation"])");
  EXPECT_EQ(soup_websocket_connection_get_close_code(raw.socket), kCloseProtocolError);

  // A second client signs in on the same router, which shows that the refusal ended one connection
  // and not the serving.
  ASSERT_TRUE(signIn());
  auto result = session->call("mensalo.echo", Json::array({"still here"}));
  ASSERT_TRUE(pumpUntil(clock, [&] { return result.isReady(); }));
  EXPECT_EQ(result.value().args, Json::array({"still here"}));
}

// A router that goes closes what it still serves ("going away"), and nothing keeps it: its open
// sockets hold it no longer.
TEST(WampRouterOnWebSocket, ARouterThatGoesClosesItsConnectionsAndIsFreed) {
  VirtualClock clock;
  auto router = std::make_shared<LocalRouter>("mensalo");
  // The weak pointer watches without owning. Moving router into the server leaves the test with no
  // strong reference of its own.
  std::weak_ptr<LocalRouter> watched = router;
  std::unique_ptr<RawWebSocketClient> raw;
  {
    RouterServer server(std::move(router));
    // raw is declared outside the block so that it outlives the server and can still receive the
    // close.
    raw = std::make_unique<RawWebSocketClient>(server.url());
    ASSERT_TRUE(pumpUntil(clock, [&] { return raw->socket != nullptr || raw->closed; }));
    ASSERT_NE(raw->socket, nullptr);
    ASSERT_EQ(watched.lock()->connectionCount(), 1u);
  }
  // Checked before the loop is pumped again, so the router must be freed without the help of a
  // later callback. The client learns of the close only in the wait that follows.
  EXPECT_TRUE(watched.expired());
  ASSERT_TRUE(pumpUntil(clock, [&] { return raw->closed; }));
  EXPECT_EQ(soup_websocket_connection_get_close_code(raw->socket), 1001);
}

}  // namespace
}  // namespace mensalo::wamp

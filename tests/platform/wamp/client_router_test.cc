/*
 * Runs the WAMP client against a router and checks what its callers see: sessions, results, events
 * and failures. WampClientTest joins a Client to a LocalRouter through an InProcessTransport whose
 * wire tap records the texts of both directions; ScriptedRouterTest uses ScriptedTransport, so
 * that a test can send texts of its own making. Work is queued, so a test acts first, then drains
 * the virtual clock, and only then looks at futures and at `observed`, which the listener on the
 * session stream fills. Request ids count up from 1 in each session, and many expected texts
 * depend on that.
 */
#include <gtest/gtest.h>

#include "mensalo/async/virtual_clock.h"
#include "mensalo/wamp/binary_payload.h"
#include "mensalo/wamp/client.h"
#include "mensalo/wamp/errors.h"
#include "mensalo/wamp/in_process_transport.h"
#include "mensalo/wamp/messages.h"
#include "mensalo/wamp/serializer.h"
#include "nested_list.h"

namespace mensalo::wamp {
namespace {

// A router played by the test: it welcomes every HELLO at once and otherwise sends only the texts
// it is given, decoded as a transport decodes them.
class ScriptedTransport final : public Transport {
 public:
  ScriptedTransport() : Transport(nullptr) {}
  void open(TransportEvents events, int) override {
    events_ = std::move(events);
    open_ = true;
    // Posted rather than called, so open() has returned before the client hears that the transport
    // is open.
    Scheduler::current().post([this] { events_.onOpen(); });
  }
  void send(const Json& message) override {
    // The WELCOME follows with no CHALLENGE before it, so a client with null authentication can
    // sign in here.
    if (message[0] == kHello) push("[2,1,{}]");
  }
  // No onClosed is posted for a close this side asked for; refuse() is the one place that reports
  // a closing.
  void close(int, const std::string&) override { open_ = false; }
  // Reached from two sides: push() comes here for a text that cannot be read, and the client for a
  // message its session cannot use.
  void refuse(const std::string& fault) override {
    // A second refusal does nothing, so `refused` keeps the first fault and onClosed is not posted
    // twice for one connection.
    if (!open_) return;
    open_ = false;
    refused = fault;
    // The fault is captured by value because the caller's string may be gone by the time the task
    // runs.
    Scheduler::current().post([this, fault] { events_.onClosed(kCloseProtocolError, fault); });
  }
  bool isOpen() const override { return open_; }
  void push(std::string text) {
    Scheduler::current().post([this, text] {
      // Looked at when the task runs, not when push() is called: a text queued behind one that
      // ended the connection is dropped.
      if (!open_) return;
      auto decoded = serializer().read(text);
      // There are three outcomes: a refusal ends the connection, a message goes to the client, and
      // a result with neither passes without effect. A refusal of "that is not valid JSON" becomes
      // "The server sent a message that is not valid JSON."
      if (!decoded.refusal.empty()) {
        refuse("The server sent a message " + decoded.refusal + ".");
      } else if (decoded.message) {
        events_.onMessage(*decoded.message);
      }
    });
  }

  // The fault this side ended the connection for, when it did.
  std::string refused;

 private:
  // Posted tasks use this member through a bare `this`, so the clock has to be drained before the
  // transport is let go.
  TransportEvents events_;
  bool open_ = false;
};

// What a session stream told its listener.
struct Observed {
  std::shared_ptr<Session> session;
  std::vector<std::exception_ptr> errors;
  bool ended = false;

  // Turns the first error into a text the tables can compare: "" when there was none, the reason
  // of an AbortError, and "?" for an error of another type, which then matches no expected reason.
  std::string errorReason() const {
    if (errors.empty()) return "";
    try {
      std::rethrow_exception(errors.front());
    } catch (const AbortError& e) {
      return e.reason();
    } catch (...) {
      return "?";
    }
  }
  std::string errorMessage() const {
    try {
      std::rethrow_exception(errors.front());
    } catch (const AbortError& e) {
      return e.message();
    } catch (...) {
      return "?";
    }
  }
};

// GoogleTest builds a new fixture for each test, so router, clock and recorded texts start fresh.
// A test that loops over cases gets no such reset and has to clear what it compares itself.
class WampClientTest : public ::testing::Test {
 protected:
  // Shared by the clients that signedIn() makes, so a second sign-in within a test meets the same
  // procedures and settings.
  std::shared_ptr<LocalRouter> router = InProcessTransport::testRouter("mensalo");
  // Filled by the wire tap, seen from the client: `sent` holds its own texts and `received` those
  // of the router, each in order, so back() is the latest.
  std::vector<std::string> sent;
  std::vector<std::string> received;

  std::shared_ptr<InProcessTransport> makeTransport(std::shared_ptr<LocalRouter> r) {
    auto t = std::make_shared<InProcessTransport>(std::move(r));
    t->setWireTap([this](bool outgoing, const std::string& text) {
      (outgoing ? sent : received).push_back(text);
    });
    return t;
  }

  // A null router stands for the fixture's own, so a transport with no router at all cannot be had
  // from here. The authentication and transport are also left in members, where a test can still
  // change or inspect them.
  std::unique_ptr<Client> makeClient(const std::string& secret = InProcessTransport::kTestSecret,
                                     std::shared_ptr<LocalRouter> r = nullptr) {
    auth = std::make_shared<WampCraAuthentication>(secret);
    transport = makeTransport(r ? r : router);
    return std::make_unique<Client>(ClientConfig{"4711", "mensalo", auth, transport});
  }

  // Drains after listening, so the handshake has run its course on return and `observed` holds
  // either a session or the end of the stream.
  void connect(Client& client) {
    listener = client.connect({}).listen(
        [this](const std::shared_ptr<Session>& s) { observed.session = s; },
        [this](std::exception_ptr e) { observed.errors.push_back(e); },
        [this]() { observed.ended = true; });
    clock.drain();
  }

  std::shared_ptr<Session> signedIn() {
    client = makeClient();
    connect(*client);
    // ASSERT_TRUE works only in functions that return void, so a failed sign-in is noted here and
    // null is returned; loops assert on the result again.
    EXPECT_TRUE(observed.session);
    return observed.session;
  }

  // Meant for futures expected to succeed: value() throws the stored failure of one that failed.
  // Tests that expect a failure drain the clock themselves and ask hasError() first.
  template <typename T>
  T await(const Future<T>& f) {
    clock.drain();
    EXPECT_TRUE(f.isReady());
    return f.value();
  }

  // Queued work runs in drain(), while advance() also moves time on, as a time-out needs. Being
  // declared before the client, transport and listener, the clock is destroyed after them.
  VirtualClock clock;
  std::shared_ptr<WampCraAuthentication> auth;
  std::shared_ptr<InProcessTransport> transport;
  std::unique_ptr<Client> client;
  Subscription listener;
  Observed observed;
};

TEST_F(WampClientTest, SignsInWithSaltedChallengeAndReadsTheRole) {
  auto r = InProcessTransport::testRouter("mensalo", "admin");
  client = makeClient(InProcessTransport::kTestSecret, r);
  connect(*client);
  ASSERT_TRUE(observed.session);
  EXPECT_TRUE(observed.errors.empty());
  EXPECT_FALSE(observed.ended);
  EXPECT_EQ(observed.session->authRole(), "admin");
  EXPECT_EQ(observed.session->realm(), "mensalo");
  EXPECT_TRUE(observed.session->isConnected());
  // The sign-in takes two texts from the client: HELLO (type 1), then AUTHENTICATE (type 5) in
  // answer to the CHALLENGE in received[0].
  ASSERT_EQ(sent.size(), 2u);
  // rfind with position 0 can match only at the start, so a result of 0 means "begins with". The
  // signature and the details behind these beginnings are not compared.
  EXPECT_EQ(sent[0].rfind("[1,\"mensalo\",{\"roles\"", 0), 0u);
  EXPECT_EQ(sent[0].find("authextra"), std::string::npos);
  EXPECT_EQ(sent[1].rfind("[5,\"", 0), 0u);
  EXPECT_NE(received[0].find("\"salt\":\"unit-test-salt\""), std::string::npos);
}

TEST_F(WampClientTest, StoredKeyReplacesThePasswordAtTheChallenge) {
  auto r = std::make_shared<LocalRouter>("mensalo");
  r->addPrincipal({"4711", deriveKey("Geheim123!", "s4lt-XYZ", 1000, 32), "user", "s4lt-XYZ"});
  client = makeClient("Geheim123!", r);
  // The salt comes from the challenge, so the client need not know it beforehand. Password, salt,
  // 1000 and 32 are the same in both deriveKey calls, and so the client ends up holding the very
  // string the router's principal was given. A change to one call has to be made in the other too.
  auth->setChallengeHandler([this](const Json& extra) {
    auth->setSecret(deriveKey(auth->secret(), extra["salt"].get<std::string>(), 1000, 32));
  });
  connect(*client);
  EXPECT_TRUE(observed.session);
  EXPECT_EQ(auth->secret(), "sd9+z9yaoCdckqTz5SuAsvn1F/v+O8U/s06s8r1h0cq=");
}

struct OpeningCase {
  const char* name;
  // Applied to the router before the client is made, so it is in force when HELLO arrives.
  std::function<void(LocalRouter&)> setup;
  const char* secret;
  const char* reason;  // empty: no error
};

TEST_F(WampClientTest, FailedOpeningsEndTheStream) {
  // The first two cases give an error and then the end. A GOODBYE during the opening ends the
  // stream without an error, which the empty reason stands for.
  const OpeningCase cases[] = {
      {"wrong signature", [](LocalRouter&) {}, "wrong", "wamp.error.not_authorized"},
      {"unknown principal", [](LocalRouter& r) { r.setPrincipalResolver(nullptr); },
       InProcessTransport::kTestSecret, "wamp.error.no_such_principal"},
      {"goodbye during opening", [](LocalRouter& r) { r.setGoodbyeOnHello(true); },
       InProcessTransport::kTestSecret, ""},
  };
  for (const auto& c : cases) {
    // connect() appends to the errors and never clears `ended`, so leftovers of the case before
    // would decide this one.
    observed = {};
    auto r = InProcessTransport::testRouter("mensalo");
    c.setup(*r);
    client = makeClient(c.secret, r);
    connect(*client);
    EXPECT_FALSE(observed.session) << c.name;
    EXPECT_TRUE(observed.ended) << c.name;
    EXPECT_EQ(observed.errorReason(), c.reason) << c.name;
    // errorReason() looks at the first error alone, so a second one would go unnoticed without
    // this count.
    EXPECT_LE(observed.errors.size(), 1u) << c.name;
  }
}

TEST_F(WampClientTest, TransportThatCannotOpenIsCouldNotConnect) {
  // Called for the authentication it creates, since its null router means the fixture's. The
  // transport without a router is then made by hand, and the client is built anew around it.
  client = makeClient(InProcessTransport::kTestSecret, nullptr);
  transport = makeTransport(nullptr);
  client = std::make_unique<Client>(ClientConfig{"4711", "mensalo", auth, transport});
  connect(*client);
  EXPECT_EQ(observed.errorReason(), kCouldNotConnect);
  // Just the beginning is fixed; the detail that follows it may vary.
  EXPECT_EQ(observed.errorMessage().rfind("Could not connect to server. ", 0), 0u);
  EXPECT_TRUE(observed.ended);
}

struct LossCase {
  const char* name;
  // Empty for a connection that drops without a close code.
  std::optional<int> code;
  bool reported;
};

// A close with code 1000 leaves the session stream open and silent, while the other cases give an
// error and then the end. The pending call fails in all four, so no caller is left waiting even
// when the stream reports nothing.
TEST_F(WampClientTest, ClosesOfAnEstablishedConnection) {
  const LossCase cases[] = {
      {"normal close 1000", 1000, false},
      {"going away 1001", 1001, true},
      {"abnormal 1006", 1006, true},
      {"no close code", std::nullopt, true},
  };
  for (const auto& c : cases) {
    observed = {};
    sent.clear();
    received.clear();
    auto session = signedIn();
    ASSERT_TRUE(session) << c.name;
    // The clock is not drained before the drop. Otherwise the router could answer this
    // unregistered procedure with an error of its own, and no call would be pending when the
    // connection goes.
    auto pending = session->call("p.never");
    router->dropConnections(c.code);
    clock.drain();
    EXPECT_FALSE(session->isConnected()) << c.name;
    EXPECT_TRUE(session->onDisconnect().isReady()) << c.name;
    EXPECT_EQ(observed.errorReason(), c.reported ? kCouldNotConnect : "") << c.name;
    EXPECT_EQ(observed.ended, c.reported) << c.name;
    ASSERT_TRUE(pending.hasError()) << c.name;
    EXPECT_THROW(pending.value(), ConnectionClosedError) << c.name;
  }
}

TEST_F(WampClientTest, ClosingTheSessionIsNoLoss) {
  auto session = signedIn();
  auto closed = session->close(1000);
  clock.drain();
  // Draining has let the router answer the GOODBYE, which completes `closed` without the time-out
  // being needed.
  EXPECT_EQ(sent.back(), R"([6,{"message":"Regular closing"},"wamp.error.goodbye_and_out"])");
  EXPECT_TRUE(closed.isReady());
  EXPECT_FALSE(session->isConnected());
  EXPECT_TRUE(observed.errors.empty());
  // Closing a session does not end the session stream; Client::disconnect() does, as a later test
  // checks.
  EXPECT_FALSE(observed.ended);
}

TEST_F(WampClientTest, CloseWithTimeOutClosesTheTransportWhenTheRouterStaysSilent) {
  auto session = signedIn();
  router->setIgnoreGoodbye(true);
  // Here 1000 is how long to wait for the router's GOODBYE, not a close code as in
  // dropConnections().
  auto closed = session->close(1000);
  EXPECT_FALSE(closed.isReady());
  // Moves the time by exactly the time-out, which is enough: the wait is over at 1000, not one
  // step after it.
  clock.advance(1000);
  EXPECT_TRUE(closed.isReady());
  EXPECT_FALSE(session->isConnected());
  EXPECT_TRUE(session->close(1000).isReady());  // closing again does nothing
}

TEST_F(WampClientTest, DisconnectEndsTheSessionStream) {
  auto session = signedIn();
  auto done = client->disconnect();
  clock.drain();
  EXPECT_TRUE(done.isReady());
  EXPECT_TRUE(observed.ended);
  EXPECT_TRUE(observed.errors.empty());
  EXPECT_FALSE(session->isConnected());
  // Asked without draining: a call on an ended session has failed by the time it returns.
  EXPECT_TRUE(session->call("p.x").hasError());
}

TEST_F(WampClientTest, CallsAndTheirReplies) {
  router->registerProcedure("p.echo", [](const LocalRouter::CallContext& c, auto reply) {
    reply->result(c.args, c.kwargs);
  });
  router->registerProcedure("p.fail", [](const LocalRouter::CallContext&, auto reply) {
    reply->error("app.error.no_meal", Json::array({"a"}), Json{{"userMessage", "Leider nicht"}});
  });
  router->registerProcedure("p.throw", [](const LocalRouter::CallContext&, auto) -> void {
    throw std::runtime_error("boom");
  });
  auto session = signedIn();

  // Positional arguments are null, but they come before the keyword arguments in the message, so
  // an empty list has to fill their place: [48,1,{},"p.echo",[],{...}]. The call below has
  // neither, and both places are left out.
  auto echoed = await(session->call("p.echo", nullptr, Json{{"day", "2026-03-02"}}));
  EXPECT_EQ(echoed.kwargs, (Json{{"day", "2026-03-02"}}));
  EXPECT_EQ(sent.back(), R"([48,1,{},"p.echo",[],{"day":"2026-03-02"}])");

  auto bare = await(session->call("p.echo"));
  EXPECT_TRUE(bare.args.empty());
  EXPECT_EQ(sent.back(), R"([48,2,{},"p.echo"])");

  // value() on the JSON object throws a type error, because 5 cannot be read as the text its
  // default asks for. The router turns that into invalid_argument with a message of its own,
  // whereas the runtime_error of p.throw tells the caller nothing of "boom".
  router->registerProcedure("p.typed", [](const LocalRouter::CallContext&, auto reply) {
    // Reads a number where it expects a text, as a procedure given a wrong argument does.
    reply->result(Json::array({Json{{"version", 5}}.value("version", "")}));
  });
  router->registerProcedure("p.invalid", [](const LocalRouter::CallContext&, auto) -> void {
    throw LocalRouter::InvalidArgument("Bitte eine Zahl angeben.");
  });
  struct ErrorCase {
    const char* procedure;
    const char* uri;
    const char* userMessage;  // null: none expected
  };
  for (auto c :
       {ErrorCase{"p.fail", "app.error.no_meal", "Leider nicht"},
        ErrorCase{"p.throw", "wamp.error.runtime_error", nullptr},
        ErrorCase{"p.missing", "wamp.error.no_such_procedure", nullptr},
        ErrorCase{"p.typed", "wamp.error.invalid_argument", "An argument has the wrong type."},
        ErrorCase{"p.invalid", "wamp.error.invalid_argument", "Bitte eine Zahl angeben."}}) {
    // The session outlives each of these failures: an ERROR ends its own call, and the next one
    // goes out on the same connection.
    auto f = session->call(c.procedure);
    clock.drain();
    ASSERT_TRUE(f.hasError()) << c.procedure;
    try {
      f.value();
    } catch (const WampError& e) {
      EXPECT_EQ(e.uri(), c.uri);
      if (c.userMessage != nullptr) {
        EXPECT_EQ(e.kwargs().value("userMessage", ""), c.userMessage) << c.procedure;
      }
      // The only procedure here that attaches positional arguments to its error.
      if (std::string(c.procedure) == "p.fail") {
        EXPECT_EQ(e.args(), Json::array({"a"}));
      }
    }
  }
}

TEST_F(WampClientTest, ProgressiveResults) {
  router->registerProcedure("p.report", [](const LocalRouter::CallContext&, auto reply) {
    reply->progress(Json::array({0.5}));
    reply->progress(Json::array({0.9}));
    reply->result(Json::array({"done"}));
    // Comes after the final result, so neither kind of call may show it.
    reply->result(Json::array({"ignored"}));
  });
  auto session = signedIn();
  std::vector<Json> seen;
  bool ended = false;
  // Hears the progress values and the final result alike, and ends after the final one.
  auto sub = session->callProgressive("p.report")
                 .listen([&](const CallResult& r) { seen.push_back(r.args[0]); }, {},
                         [&]() { ended = true; });
  // A plain call settles on the first RESULT it gets, final or not. Here that is 0.5, still marked
  // as progress, and the later values of this run go unheard.
  auto first = session->call("p.report");
  clock.drain();
  EXPECT_EQ(seen, (std::vector<Json>{0.5, 0.9, "done"}));
  EXPECT_TRUE(ended);
  ASSERT_TRUE(first.hasValue());
  EXPECT_TRUE(first.value().progress);
  EXPECT_EQ(first.value().args[0], 0.5);
}

TEST_F(WampClientTest, BinaryPayloadsBothWays) {
  Bytes pdf{0x25, 0x50, 0x44, 0x46, 0x2D};
  router->registerProcedure(
      "p.pdf", [pdf](const LocalRouter::CallContext&, auto reply) { reply->resultPayload(pdf); });
  Bytes seenFile;
  router->registerProcedure("p.upload", [&](const LocalRouter::CallContext& c, auto reply) {
    seenFile = bytesOf(c.kwargs["file"]);
    reply->result();
  });
  auto session = signedIn();
  auto r = await(session->call("p.pdf"));
  ASSERT_TRUE(r.payload);
  EXPECT_EQ(*r.payload, pdf);
  // A payload takes the place of the argument list in the message, so no positional arguments are
  // left beside it.
  EXPECT_TRUE(r.args.empty());
  EXPECT_EQ(received.back(), R"([50,1,{},"\\u0000JVBERi0="])");

  await(session->call("p.upload", nullptr, Json{{"file", binaryValue({0x00, 0x01})}}));
  EXPECT_EQ(seenFile, (Bytes{0x00, 0x01}));
  // The same marker is used for a binary value inside the keyword arguments: the bytes 00 01
  // become AAE=.
  EXPECT_EQ(sent.back(), R"([48,2,{},"p.upload",[],{"file":"\\u0000AAE="}])");
}

TEST_F(WampClientTest, AnErrorKeepsItsBinaryPayload) {
  const Bytes pdf{0x25, 0x50, 0x44, 0x46, 0x2D};
  router->registerProcedure("p.failing.pdf", [pdf](const LocalRouter::CallContext&, auto reply) {
    reply->errorPayload("app.error.pdf", pdf);
  });
  auto session = signedIn();
  auto r = session->call("p.failing.pdf");
  clock.drain();
  ASSERT_TRUE(r.hasError());
  try {
    r.value();
    ADD_FAILURE() << "the call did not fail";
  } catch (const WampError& e) {
    EXPECT_EQ(e.uri(), "app.error.pdf");
    ASSERT_TRUE(e.payload());
    EXPECT_EQ(*e.payload(), pdf);
    EXPECT_TRUE(e.args().empty());
  }
  // An ERROR names the type and the id of the request it answers, here CALL (48) and 1, ahead of
  // its details, its URI and the payload.
  EXPECT_EQ(received.back(), R"([8,48,1,{},"app.error.pdf","\\u0000JVBERi0="])");
}

TEST_F(WampClientTest, LocalSubscribersOfOneTopicAreIndependent) {
  auto session = signedIn();
  auto a = await(session->subscribe("mensalo.cart"));
  auto b = await(session->subscribe("mensalo.cart"));
  // Two SUBSCRIBE requests go out, yet the router answers both with one subscription id. The
  // client then has to hand each event to both objects and keep count of who is left.
  EXPECT_EQ(a->id(), b->id());
  std::vector<Json> heardA, heardB, heardB2;
  auto la = a->events().listen([&](const Event& e) { heardA.push_back(e.args[0]); });
  auto lb = b->events().listen([&](const Event& e) { heardB.push_back(e.args[0]); });
  auto lb2 = b->events().listen([&](const Event& e) { heardB2.push_back(e.args[0]); });

  router->publish("mensalo.cart", Json::array({1}));
  clock.drain();
  // Cancels one listener of b. The other listener of b still hears 2, so the subscription does not
  // depend on each of its listeners.
  lb2.cancel();
  router->publish("mensalo.cart", Json::array({2}));
  clock.drain();
  EXPECT_EQ(heardA, (std::vector<Json>{1, 2}));
  EXPECT_EQ(heardB, (std::vector<Json>{1, 2}));
  EXPECT_EQ(heardB2, (std::vector<Json>{1}));

  std::size_t sentBefore = sent.size();
  await(a->unsubscribe());
  EXPECT_EQ(sent.size(), sentBefore);  // b still listens: the router is not told
  EXPECT_EQ(router->subscriberCount("mensalo.cart"), 1u);
  router->publish("mensalo.cart", Json::array({3}));
  clock.drain();
  EXPECT_EQ(heardA.size(), 2u);
  EXPECT_EQ(heardB.back(), 3);

  await(b->unsubscribe());
  // The two subscriptions took requests 1 and 2. The first unsubscribe sent nothing and used up no
  // id, so this one is request 3.
  EXPECT_EQ(sent.back(), "[34,3," + std::to_string(b->id()) + "]");
  EXPECT_EQ(router->subscriberCount("mensalo.cart"), 0u);
}

TEST_F(WampClientTest, EventsForOnePrincipalReachOnlyItsSessions) {
  auto session = signedIn();
  auto subscription = await(session->subscribe("mensalo.cart"));
  std::vector<Json> heard;
  auto listener =
      subscription->events().listen([&](const Event& e) { heard.push_back(e.args[0]); });
  // The returned number counts the sessions reached. This fixture's client signs in as 4711, so
  // 4712 reaches none.
  EXPECT_EQ(router->publishTo("4712", "mensalo.cart", Json::array({1})), 0u);
  EXPECT_EQ(router->publishTo("4711", "mensalo.cart", Json::array({2})), 1u);
  clock.drain();
  EXPECT_EQ(heard, (std::vector<Json>{2}));
}

TEST_F(WampClientTest, RevokedSubscriptionEndsItsEvents) {
  auto session = signedIn();
  auto a = await(session->subscribe("mensalo.feedback"));
  bool ended = false;
  auto la = a->events().listen([](const Event&) {}, {}, [&]() { ended = true; });
  EXPECT_FALSE(a->revoked().isReady());
  router->revokeTopic("mensalo.feedback", "wamp.error.unsubscribed");
  clock.drain();
  EXPECT_TRUE(ended);
  EXPECT_FALSE(a->isActive());
  // revoked() completes for a subscription the router took away. Code that waits on it is not
  // woken by an unsubscribe or by a lost connection, as the next test checks.
  EXPECT_TRUE(a->revoked().hasValue());
}

TEST_F(WampClientTest, UnsubscribingOrLosingTheConnectionIsNoRevocation) {
  auto session = signedIn();
  auto a = await(session->subscribe("mensalo.news"));
  auto b = await(session->subscribe("mensalo.cart"));
  // The two ways out differ on purpose: a is left by its own request, and b is still active when
  // the connection drops.
  await(a->unsubscribe());
  router->dropConnections(std::nullopt);
  clock.drain();
  EXPECT_FALSE(a->revoked().isReady());
  EXPECT_FALSE(b->revoked().isReady());
}

TEST_F(WampClientTest, HeldSubscriptionIsConfirmedOnRelease) {
  auto session = signedIn();
  router->setHoldSubscriptions(true);
  auto pending = session->subscribe("mensalo.progress");
  // With nothing held back, this drain would complete the subscription; while it is held, the
  // router does not count a subscriber either.
  clock.drain();
  EXPECT_FALSE(pending.isReady());
  EXPECT_EQ(router->subscriberCount("mensalo.progress"), 0u);
  router->releaseHeldSubscriptions();
  auto subscription = await(pending);
  EXPECT_TRUE(subscription->isActive());
  EXPECT_EQ(router->subscriberCount("mensalo.progress"), 1u);
}

TEST_F(WampClientTest, SubscriptionsEndWithTheConnection) {
  auto session = signedIn();
  auto a = await(session->subscribe("mensalo.food.day"));
  bool ended = false;
  auto la = a->events().listen([](const Event&) {}, {}, [&]() { ended = true; });
  router->dropConnections(std::nullopt);
  clock.drain();
  EXPECT_TRUE(ended);
}

TEST_F(WampClientTest, RouterGoodbyeIsANormalClose) {
  auto session = signedIn();
  router->goodbyeAll("wamp.close.system_shutdown");
  clock.drain();
  // The client answers the router's GOODBYE with wamp.close.goodbye_and_out, while a close it
  // starts itself sends wamp.error.goodbye_and_out. For the session stream this is like a close
  // with code 1000: no error and no end.
  EXPECT_EQ(sent.back(), R"([6,{},"wamp.close.goodbye_and_out"])");
  EXPECT_FALSE(session->isConnected());
  EXPECT_TRUE(session->onDisconnect().isReady());
  EXPECT_TRUE(observed.errors.empty());
  EXPECT_FALSE(observed.ended);
}

TEST_F(WampClientTest, EventsSentRightAfterSubscribedReachTheSubscriberInOrder) {
  // Runs once the router has confirmed the subscription, so 1 and 2 follow right behind
  // SUBSCRIBED.
  router->setAfterSubscribed([this](const std::string& topic) {
    router->publish(topic, Json::array({1}));
    router->publish(topic, Json::array({2}));
  });
  auto session = signedIn();
  // Awaiting the subscription handles SUBSCRIBED and both events before anyone can listen.
  auto sub = await(session->subscribe("mensalo.cart"));
  std::vector<Json> heard;
  // The first listener is given the kept events 1 and 2 before the live 3. Without that keeping,
  // events between the confirmation and this line would be lost.
  auto l = sub->events().listen([&](const Event& e) { heard.push_back(e.args[0]); });
  router->publish("mensalo.cart", Json::array({3}));
  clock.drain();
  EXPECT_EQ(heard, (std::vector<Json>{1, 2, 3}));
}

TEST_F(WampClientTest, ASubscriptionEndedBeforeAnyoneListenedStillTellsWhatCame) {
  router->setAfterSubscribed([this](const std::string& topic) {
    router->publish(topic, Json::array({1}));
    router->revokeTopic(topic, "wamp.error.unsubscribed");
  });
  auto session = signedIn();
  auto revoked = await(session->subscribe("mensalo.cart"));
  std::vector<Json> heard;
  bool ended = false;
  // The subscription has already ended here, yet listening still yields the kept event first and
  // the end after it.
  auto l = revoked->events().listen([&](const Event& e) { heard.push_back(e.args[0]); }, {},
                                    [&] { ended = true; });
  clock.drain();
  EXPECT_EQ(heard, (std::vector<Json>{1}));
  EXPECT_TRUE(ended);

  // Whoever unsubscribes before listening has given up what was kept.
  router->setAfterSubscribed(
      [this](const std::string& topic) { router->publish(topic, Json::array({2})); });
  auto dropped = await(session->subscribe("mensalo.news"));
  await(dropped->unsubscribe());
  heard.clear();
  ended = false;
  auto l2 = dropped->events().listen([&](const Event& e) { heard.push_back(e.args[0]); }, {},
                                     [&] { ended = true; });
  clock.drain();
  EXPECT_TRUE(heard.empty());
  EXPECT_TRUE(ended);
}

TEST_F(WampClientTest, AMessageNestedBeyondTheBoundIsALoss) {
  // The reply's value sits at depth 3 of the RESULT array.
  const int fits = JsonSerializer::kMaxNesting - 2;
  router->registerProcedure("p.deep", [](const LocalRouter::CallContext& c, auto reply) {
    reply->result(Json::array({nestedList(c.kwargs["depth"].get<int>())}));
  });
  auto session = signedIn();
  auto bounded = await(session->call("p.deep", nullptr, Json{{"depth", fits}}));
  EXPECT_EQ(bounded.args.size(), 1u);
  EXPECT_TRUE(observed.errors.empty());

  auto deep = session->call("p.deep", nullptr, Json{{"depth", fits + 1}});
  clock.drain();
  ASSERT_TRUE(deep.hasError());
  EXPECT_THROW(deep.value(), ConnectionClosedError);
  EXPECT_EQ(observed.errorReason(), kCouldNotConnect);
  EXPECT_EQ(observed.errorMessage(),
            "Connection lost. The server sent a message nested deeper than 256 levels.");
  EXPECT_TRUE(observed.ended);
  EXPECT_FALSE(session->isConnected());
  // The router has let the connection go as well, so the refusal does not leave it with a dead
  // session.
  EXPECT_EQ(router->connectionCount(), 0u);
}

TEST_F(WampClientTest, TheRouterRefusesAMessageNestedBeyondTheBoundAndGoesOnServing) {
  router->registerProcedure(
      "p.echo", [](const LocalRouter::CallContext& c, auto reply) { reply->result(c.args); });
  auto session = signedIn();
  // The list alone uses up the 256 levels, and the CALL array and its argument list add two more.
  // The client sends it all the same, and the refusal comes from the router as an ABORT (type 3).
  auto deep = session->call("p.echo", Json::array({nestedList(JsonSerializer::kMaxNesting)}));
  clock.drain();
  EXPECT_TRUE(deep.hasError());
  EXPECT_EQ(
      received.back(),
      R"([3,{"message":"message nested deeper than 256 levels"},"wamp.error.protocol_violation"])");
  EXPECT_EQ(observed.errorReason(), kCouldNotConnect);
  EXPECT_FALSE(session->isConnected());

  // Cleared so that the second sign-in is judged by itself. It meets the same router, which shows
  // that the ABORT cost one connection and not the service.
  observed = {};
  auto again = signedIn();
  ASSERT_TRUE(again);
  EXPECT_EQ(await(again->call("p.echo", Json::array({"x"}))).args, Json::array({"x"}));
}

TEST_F(WampClientTest, OddButWellFormedRepliesOfARouter) {
  auto scripted = std::make_shared<ScriptedTransport>();
  client = std::make_unique<Client>(ClientConfig{"4711", "mensalo", nullptr, scripted});
  connect(*client);
  ASSERT_TRUE(observed.session);

  auto call = observed.session->call("p.x");
  // 2^32 + 50 is no RESULT, whatever it becomes once narrowed.
  scripted->push("[4294967346,1,{}]");
  clock.drain();
  // An unknown type is passed over and not treated as a fault, so the call goes on waiting for its
  // real answer.
  EXPECT_FALSE(call.isReady());
  // A progress flag that is no boolean does not make the result progressive.
  scripted->push(R"([50,1,{"progress":"yes"},["done"]])");
  clock.drain();
  ASSERT_TRUE(call.hasValue());
  EXPECT_FALSE(call.value().progress);
  EXPECT_EQ(call.value().args, Json::array({"done"}));
}

// Here `scripted` takes the place of the fixture's `transport` and `router`. No wire tap is set,
// so `sent` and `received` stay empty, and what this side did is read from `refused` and from the
// futures.
class ScriptedRouterTest : public WampClientTest {
 protected:
  std::shared_ptr<Session> scriptedSession() {
    // Some tests call this once per case, and each case needs a fresh record, connection and
    // request count.
    observed = {};
    scripted = std::make_shared<ScriptedTransport>();
    client = std::make_unique<Client>(ClientConfig{"4711", "mensalo", nullptr, scripted});
    connect(*client);
    EXPECT_TRUE(observed.session);
    return observed.session;
  }
  // The caller must pass the id the session will give its next request. With a wrong one the
  // confirmation answers nothing this session asked, which ends the session. Returns null on
  // failure, so callers assert on the result.
  std::shared_ptr<TopicSubscription> subscribed(Session& session, const std::string& topic,
                                                std::uint64_t request, std::uint64_t id) {
    auto f = session.subscribe(topic);
    scripted->push("[33," + std::to_string(request) + "," + std::to_string(id) + "]");
    clock.drain();
    EXPECT_TRUE(f.hasValue());
    return f.hasValue() ? f.value() : nullptr;
  }

  std::shared_ptr<ScriptedTransport> scripted;
};

// A message the session cannot use, because WAMP does not allow its form or because it answers
// nothing this session asked: the router broke the protocol, and the session ends as a loss that
// names the fault, so that no call or subscription waits for ever.
TEST_F(ScriptedRouterTest, AMessageTheSessionCannotUseEndsItAsALoss) {
  const std::string wrongResult = "The server sent a message of type 50 in a form WAMP does not "
                                  "allow.";
  const std::string notJson = "The server sent a message that is not valid JSON.";
  // The fault is expected word for word, both in `refused` and behind "Connection lost. " in the
  // error. Among the ids, 2^64 is one more than 64 unsigned bits hold, and 9007199254740993 is
  // 2^53 + 1, one past the highest id WAMP allows. An answer must also fit the kind of request:
  // request 2 exists, but as a subscription, so a RESULT for it counts as unasked.
  struct Case {
    const char* name;
    std::string text;
    std::string fault;
  };
  // Each case follows a call (request 1), a subscription (request 2, id 5) and a subscription
  // request still unanswered (request 3).
  const Case cases[] = {
      {"a request id that is no number", R"([50,"1",[],{}])", wrongResult},
      {"a request id of 2^64", "[50,18446744073709551616,{}]", wrongResult},
      {"a request id beyond WAMP's ids", "[50,9007199254740993,{}]", wrongResult},
      {"a RESULT for a request no call has", "[50,99,{}]",
       "The server sent a RESULT for request 99, for which no call waits."},
      {"a second RESULT for the subscription's request", "[50,2,{}]",
       "The server sent a RESULT for request 2, for which no call waits."},
      {"an ERROR for a request no call has", R"([8,48,99,{},"app.error"])",
       "The server sent an ERROR for request 99 of type 48, for which nothing waits."},
      {"an ERROR for a message this side never sends", R"([8,16,1,{},"app.error"])",
       "The server sent an ERROR for request 1 of type 16, for which nothing waits."},
      {"a SUBSCRIBED for no request", "[33,99,6]",
       "The server confirmed subscription request 99, which this session never made or which "
       "was answered before."},
      {"a SUBSCRIBED again for an answered request", "[33,2,6]",
       "The server confirmed subscription request 2, which this session never made or which was "
       "answered before."},
      {"an UNSUBSCRIBED for no request", "[35,99]",
       "The server confirmed unsubscribe request 99, which this session never made or which was "
       "answered before."},
      {"an EVENT of a subscription never given", "[36,77,1,{}]",
       "The server sent an EVENT for subscription 77, which it never gave this session."},
      {"a revocation that names no subscription", R"([35,0,{"reason":"gone"}])",
       "The server revoked a subscription without naming it."},
      {"a revocation of a subscription never given", R"([35,0,{"subscription":77}])",
       "The server revoked subscription 77, which it never gave this session."},
      {"a GOODBYE of the wrong form", R"([6,"bye"])",
       "The server sent a message of type 6 in a form WAMP does not allow."},
      {"an EVENT of the wrong form", R"([36,5,1,{},{"a":1}])",
       "The server sent a message of type 36 in a form WAMP does not allow."},
      {"a text cut short", "[50,1,{}", notJson},
      {"a number no double holds", "[50,1,{},[1e400]]", notJson},
      {"a lone surrogate", R"([50,1,{},["\ud800"]])", notJson},
      {"no array", R"({"50":1})", "The server sent a message that is no WAMP message."},
  };
  for (const Case& c : cases) {
    auto session = scriptedSession();
    ASSERT_TRUE(session) << c.name;
    // The order of these requests gives them the ids 1, 2 and 3 that the case texts refer to.
    auto call = session->call("p.x");
    auto topic = subscribed(*session, "t.one", 2, 5);
    ASSERT_TRUE(topic) << c.name;
    bool eventsEnded = false;
    auto events = topic->events().listen([](const Event&) {}, {}, [&] { eventsEnded = true; });
    // Left without an answer, so that the loss also meets a subscription that was never confirmed.
    auto waiting = session->subscribe("t.two");

    scripted->push(c.text);
    clock.drain();
    EXPECT_EQ(scripted->refused, c.fault) << c.name;
    // The call fails even where the bad message concerned something else, because the whole
    // session ends.
    ASSERT_TRUE(call.hasError()) << c.name;
    EXPECT_THROW(call.value(), ConnectionClosedError) << c.name;
    EXPECT_TRUE(waiting.hasError()) << c.name;
    EXPECT_TRUE(eventsEnded) << c.name;
    EXPECT_FALSE(session->isConnected()) << c.name;
    // The loss the program already repairs: "could not connect", then the end.
    EXPECT_EQ(observed.errorReason(), kCouldNotConnect) << c.name;
    EXPECT_EQ(observed.errorMessage(), "Connection lost. " + c.fault) << c.name;
    EXPECT_TRUE(observed.ended) << c.name;
  }
}

// What arrives for something this side has just left, and type codes WAMP does not have, pass.
TEST_F(ScriptedRouterTest, LateMessagesOfWhatWasLeftAndUnknownTypesPass) {
  auto session = scriptedSession();
  ASSERT_TRUE(session);
  auto topic = subscribed(*session, "t.one", 1, 5);
  ASSERT_TRUE(topic);
  // Not drained, so the texts below arrive when the subscription has been left but the router's
  // answer is still to come. The third of them, [35,2], is that answer.
  auto left = topic->unsubscribe();  // request 2
  for (const char* text :
       {"[36,5,1,{}]", R"([35,0,{"subscription":5}])", "[35,2]", "[99,1]", "[4294967346,1,{}]"})
    scripted->push(text);
  clock.drain();
  EXPECT_TRUE(left.hasValue());
  auto call = session->call("p.x");  // request 3
  // Were one of the earlier texts taken for a fault, the connection would be closed by now and
  // this RESULT would be dropped.
  scripted->push("[50,3,{}]");
  clock.drain();
  EXPECT_TRUE(call.hasValue());
  EXPECT_EQ(scripted->refused, "");
  EXPECT_TRUE(session->isConnected());
  EXPECT_TRUE(observed.errors.empty());
}

// Arguments left out arrive as null and an empty list as [], in results and in events. Code that
// reads args must therefore expect null, not just an empty array.
TEST_F(ScriptedRouterTest, NoPositionalArgumentsStayApartFromAnEmptyList) {
  auto session = scriptedSession();
  ASSERT_TRUE(session);
  struct Case {
    const char* tail;  // what follows the fixed part
    Json args;
    Json kwargs;
  };
  const Case cases[] = {
      {"", nullptr, Json::object()},
      {",[]", Json::array(), Json::object()},
      {",[],{\"a\":1}", Json::array(), Json{{"a", 1}}},
      {",[1,\"x\"]", Json::array({1, "x"}), Json::object()},
      {",\"\\\\u0000AAE=\"", nullptr, Json::object()},  // a payload of its own
  };
  std::uint64_t request = 0;
  for (const Case& c : cases) {
    auto call = session->call("p.x");
    // The counter follows the session's own ids, one per call. The second case, for example, sends
    // [50,2,{},[]].
    scripted->push("[50," + std::to_string(++request) + ",{}" + c.tail + "]");
    clock.drain();
    ASSERT_TRUE(call.hasValue()) << c.tail;
    EXPECT_EQ(call.value().args, c.args) << c.tail;
    EXPECT_EQ(call.value().kwargs, c.kwargs) << c.tail;
  }
  // The five calls used the ids 1 to 5, so this subscription is request 6.
  auto topic = subscribed(*session, "t.one", ++request, 5);
  ASSERT_TRUE(topic);
  std::vector<Json> heard;
  auto events = topic->events().listen([&](const Event& e) { heard.push_back(e.args); });
  scripted->push("[36,5,1,{}]");
  scripted->push("[36,5,2,{},[]]");
  clock.drain();
  EXPECT_EQ(heard, (std::vector<Json>{nullptr, Json::array()}));
  EXPECT_EQ(scripted->refused, "");
}

}  // namespace
}  // namespace mensalo::wamp

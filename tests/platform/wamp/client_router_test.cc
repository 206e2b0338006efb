#include <gtest/gtest.h>

#include "mensalo/async/virtual_clock.h"
#include "mensalo/wamp/binary_payload.h"
#include "mensalo/wamp/client.h"
#include "mensalo/wamp/errors.h"
#include "mensalo/wamp/in_process_transport.h"
#include "mensalo/wamp/messages.h"

namespace mensalo::wamp {
namespace {

// What a session stream told its listener.
struct Observed {
  std::shared_ptr<Session> session;
  std::vector<std::exception_ptr> errors;
  bool ended = false;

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

class WampClientTest : public ::testing::Test {
 protected:
  std::shared_ptr<LocalRouter> router = InProcessTransport::testRouter("mensalo");
  std::vector<std::string> sent;
  std::vector<std::string> received;

  std::shared_ptr<InProcessTransport> makeTransport(std::shared_ptr<LocalRouter> r) {
    auto t = std::make_shared<InProcessTransport>(std::move(r));
    t->setWireTap([this](bool outgoing, const std::string& text) {
      (outgoing ? sent : received).push_back(text);
    });
    return t;
  }

  std::unique_ptr<Client> makeClient(const std::string& secret = InProcessTransport::kTestSecret,
                                     std::shared_ptr<LocalRouter> r = nullptr) {
    auth = std::make_shared<WampCraAuthentication>(secret);
    transport = makeTransport(r ? r : router);
    return std::make_unique<Client>(ClientConfig{"4711", "mensalo", auth, transport});
  }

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
    EXPECT_TRUE(observed.session);
    return observed.session;
  }

  template <typename T>
  T await(const Future<T>& f) {
    clock.drain();
    EXPECT_TRUE(f.isReady());
    return f.value();
  }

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
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].rfind("[1,\"mensalo\",{\"roles\"", 0), 0u);
  EXPECT_EQ(sent[0].find("authextra"), std::string::npos);
  EXPECT_EQ(sent[1].rfind("[5,\"", 0), 0u);
  EXPECT_NE(received[0].find("\"salt\":\"unit-test-salt\""), std::string::npos);
}

TEST_F(WampClientTest, StoredKeyReplacesThePasswordAtTheChallenge) {
  auto r = std::make_shared<LocalRouter>("mensalo");
  r->addPrincipal({"4711", deriveKey("Geheim123!", "s4lt-XYZ", 1000, 32), "user", "s4lt-XYZ"});
  client = makeClient("Geheim123!", r);
  auth->setChallengeHandler([this](const Json& extra) {
    auth->setSecret(deriveKey(auth->secret(), extra["salt"].get<std::string>(), 1000, 32));
  });
  connect(*client);
  EXPECT_TRUE(observed.session);
  EXPECT_EQ(auth->secret(), "sd8+u7nxyVdmkxYg4XaBixp8H/n+E9D/k94k7o1r5es=");
}

struct OpeningCase {
  const char* name;
  std::function<void(LocalRouter&)> setup;
  const char* secret;
  const char* reason;  // empty: no error
};

TEST_F(WampClientTest, FailedOpeningsEndTheStream) {
  const OpeningCase cases[] = {
      {"wrong signature", [](LocalRouter&) {}, "wrong", "wamp.error.not_authorized"},
      {"unknown principal", [](LocalRouter& r) { r.setPrincipalResolver(nullptr); },
       InProcessTransport::kTestSecret, "wamp.error.no_such_principal"},
      {"goodbye during opening", [](LocalRouter& r) { r.setGoodbyeOnHello(true); },
       InProcessTransport::kTestSecret, ""},
  };
  for (const auto& c : cases) {
    observed = {};
    auto r = InProcessTransport::testRouter("mensalo");
    c.setup(*r);
    client = makeClient(c.secret, r);
    connect(*client);
    EXPECT_FALSE(observed.session) << c.name;
    EXPECT_TRUE(observed.ended) << c.name;
    EXPECT_EQ(observed.errorReason(), c.reason) << c.name;
    EXPECT_LE(observed.errors.size(), 1u) << c.name;
  }
}

TEST_F(WampClientTest, TransportThatCannotOpenIsCouldNotConnect) {
  client = makeClient(InProcessTransport::kTestSecret, nullptr);
  transport = makeTransport(nullptr);
  client = std::make_unique<Client>(ClientConfig{"4711", "mensalo", auth, transport});
  connect(*client);
  EXPECT_EQ(observed.errorReason(), kCouldNotConnect);
  EXPECT_EQ(observed.errorMessage().rfind("Could not connect to server. ", 0), 0u);
  EXPECT_TRUE(observed.ended);
}

struct LossCase {
  const char* name;
  std::optional<int> code;
  bool reported;
};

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
  EXPECT_EQ(sent.back(), R"([6,{"message":"Regular closing"},"wamp.error.goodbye_and_out"])");
  EXPECT_TRUE(closed.isReady());
  EXPECT_FALSE(session->isConnected());
  EXPECT_TRUE(observed.errors.empty());
  EXPECT_FALSE(observed.ended);
}

TEST_F(WampClientTest, CloseWithTimeOutClosesTheTransportWhenTheRouterStaysSilent) {
  auto session = signedIn();
  router->setIgnoreGoodbye(true);
  auto closed = session->close(1000);
  EXPECT_FALSE(closed.isReady());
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

  auto echoed = await(session->call("p.echo", nullptr, Json{{"day", "2026-03-02"}}));
  EXPECT_EQ(echoed.kwargs, (Json{{"day", "2026-03-02"}}));
  EXPECT_EQ(sent.back(), R"([48,1,{},"p.echo",[],{"day":"2026-03-02"}])");

  auto bare = await(session->call("p.echo"));
  EXPECT_TRUE(bare.args.empty());
  EXPECT_EQ(sent.back(), R"([48,2,{},"p.echo"])");

  struct ErrorCase {
    const char* procedure;
    const char* uri;
  };
  for (auto c :
       {ErrorCase{"p.fail", "app.error.no_meal"}, ErrorCase{"p.throw", "wamp.error.runtime_error"},
        ErrorCase{"p.missing", "wamp.error.no_such_procedure"}}) {
    auto f = session->call(c.procedure);
    clock.drain();
    ASSERT_TRUE(f.hasError()) << c.procedure;
    try {
      f.value();
    } catch (const WampError& e) {
      EXPECT_EQ(e.uri(), c.uri);
      if (std::string(c.procedure) == "p.fail") {
        EXPECT_EQ(e.args(), Json::array({"a"}));
        EXPECT_EQ(e.kwargs()["userMessage"], "Leider nicht");
      }
    }
  }
}

TEST_F(WampClientTest, ProgressiveResults) {
  router->registerProcedure("p.report", [](const LocalRouter::CallContext&, auto reply) {
    reply->progress(Json::array({0.5}));
    reply->progress(Json::array({0.9}));
    reply->result(Json::array({"done"}));
    reply->result(Json::array({"ignored"}));
  });
  auto session = signedIn();
  std::vector<Json> seen;
  bool ended = false;
  auto sub = session->callProgressive("p.report")
                 .listen([&](const CallResult& r) { seen.push_back(r.args[0]); }, {},
                         [&]() { ended = true; });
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
  EXPECT_TRUE(r.args.empty());
  EXPECT_EQ(received.back(), R"([50,1,{},"\\u0000JVBERi0="])");

  await(session->call("p.upload", nullptr, Json{{"file", binaryValue({0x00, 0x01})}}));
  EXPECT_EQ(seenFile, (Bytes{0x00, 0x01}));
  EXPECT_EQ(sent.back(), R"([48,2,{},"p.upload",[],{"file":"\\u0000AAE="}])");
}

TEST_F(WampClientTest, LocalSubscribersOfOneTopicAreIndependent) {
  auto session = signedIn();
  auto a = await(session->subscribe("mensalo.cart"));
  auto b = await(session->subscribe("mensalo.cart"));
  EXPECT_EQ(a->id(), b->id());
  std::vector<Json> heardA, heardB, heardB2;
  auto la = a->events().listen([&](const Event& e) { heardA.push_back(e.args[0]); });
  auto lb = b->events().listen([&](const Event& e) { heardB.push_back(e.args[0]); });
  auto lb2 = b->events().listen([&](const Event& e) { heardB2.push_back(e.args[0]); });

  router->publish("mensalo.cart", Json::array({1}));
  clock.drain();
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
  EXPECT_EQ(sent.back(), "[34,3," + std::to_string(b->id()) + "]");
  EXPECT_EQ(router->subscriberCount("mensalo.cart"), 0u);
}

TEST_F(WampClientTest, EventsForOnePrincipalReachOnlyItsSessions) {
  auto session = signedIn();
  auto subscription = await(session->subscribe("mensalo.cart"));
  std::vector<Json> heard;
  auto listener =
      subscription->events().listen([&](const Event& e) { heard.push_back(e.args[0]); });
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
  router->revokeTopic("mensalo.feedback", "wamp.error.unsubscribed");
  clock.drain();
  EXPECT_TRUE(ended);
  EXPECT_FALSE(a->isActive());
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
  EXPECT_EQ(sent.back(), R"([6,{},"wamp.close.goodbye_and_out"])");
  EXPECT_FALSE(session->isConnected());
  EXPECT_TRUE(session->onDisconnect().isReady());
  EXPECT_TRUE(observed.errors.empty());
  EXPECT_FALSE(observed.ended);
}

}  // namespace
}  // namespace mensalo::wamp

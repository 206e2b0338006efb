#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "mensalo/async/scheduler.h"
#include "mensalo/wamp/json.h"

namespace mensalo::wamp {

// The router's side of one connection: how it reaches the client and ends the connection.
class RouterPeer {
 public:
  virtual ~RouterPeer() = default;
  virtual void deliver(const Json& message) = 0;
  // Ends the connection; the close code when one is to be sent.
  virtual void drop(std::optional<int> code) = 0;
};

// The router side of the protocol for tests and the local service simulator: one realm,
// principals signing in with salted WAMP-CRA, procedures answered by handlers, topics.
class LocalRouter : public std::enable_shared_from_this<LocalRouter> {
 public:
  // The secret is what the client signs with (for customers: the stored key); the router derives
  // the signing key from it with the salt, iterations and key length given here.
  struct Principal {
    std::string authid;
    std::string secret;
    std::string role = "user";
    std::string salt;
    int iterations = 1000;
    int keyLength = 32;
  };

  struct CallContext {
    std::uint64_t sessionId = 0;
    std::string authid;
    std::string authrole;
    std::string procedure;
    Json args = Json::array();
    Json kwargs = Json::object();
    std::optional<Bytes> payload;
  };

  // The answer of one call; a handler may answer later or never. Once a final answer is sent the
  // others do nothing; answers for a connection that has gone are dropped. Positional arguments
  // are a list, sent as it is (an empty one too), or null for none; keyword arguments go out when
  // there are any, with [] before them for absent positional ones.
  class Reply {
   public:
    void progress(Json args = nullptr, Json kwargs = Json::object());
    void result(Json args = nullptr, Json kwargs = Json::object());
    void resultPayload(const Bytes& payload);
    void error(const std::string& uri, Json args = nullptr, Json kwargs = Json::object());
    void errorPayload(const std::string& uri, const Bytes& payload);
    bool isDone() const { return done_; }

   private:
    friend class LocalRouter;
    Reply(std::weak_ptr<LocalRouter> router, std::uint64_t connection, std::uint64_t request)
        : router_(std::move(router)), connection_(connection), request_(request) {}
    void send(Json message, bool final);

    std::weak_ptr<LocalRouter> router_;
    std::uint64_t connection_;
    std::uint64_t request_;
    bool done_ = false;
  };

  using Procedure = std::function<void(const CallContext&, std::shared_ptr<Reply>)>;

  // Thrown by a procedure for an argument it cannot take: the caller gets
  // "wamp.error.invalid_argument" with the text as "userMessage". A procedure that reads an
  // argument of another type than it expects (a Json type error) is answered so too.
  class InvalidArgument : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  explicit LocalRouter(std::string realm);
  // Drops every connection still there ("going away"), so that none is left open without a
  // router behind it.
  ~LocalRouter();
  LocalRouter(const LocalRouter&) = delete;
  LocalRouter& operator=(const LocalRouter&) = delete;

  const std::string& realm() const { return realm_; }
  void addPrincipal(Principal principal);
  // Asked for an authid that no added principal has.
  void setPrincipalResolver(std::function<std::optional<Principal>(const std::string&)> fn) {
    resolver_ = std::move(fn);
  }
  void registerProcedure(const std::string& uri, Procedure handler);
  bool hasProcedure(const std::string& uri) const { return procedures_.count(uri) > 0; }

  // Runs a procedure without a session (the public bridge uses it); the reply goes to answer.
  void callAnonymous(const std::string& procedure, Json args, Json kwargs,
                     std::function<void(const Json& message)> answer);

  // Sends an EVENT to every session subscribed to the topic, its arguments as a Reply's; a Json
  // binary as args is sent as the event's payload. Returns the number of sessions reached.
  std::size_t publish(const std::string& topic, Json args = nullptr, Json kwargs = Json::object());
  // The same, only to the sessions signed in as authid (a backend pushes a customer's own
  // records to that customer alone).
  std::size_t publishTo(const std::string& authid, const std::string& topic, Json args = nullptr,
                        Json kwargs = Json::object());
  // Ends every subscription of the topic from the router's side.
  void revokeTopic(const std::string& topic, const std::string& reason);
  // Drops every connection, with the close code when one is given.
  void dropConnections(std::optional<int> code);

  // Ends every session with a GOODBYE; each connection is dropped when its client answers.
  void goodbyeAll(const std::string& reason);

  // Test behaviours: answer HELLO with GOODBYE; leave a client's GOODBYE unanswered; answer
  // UNSUBSCRIBE as [35, id, -1].
  void setGoodbyeOnHello(bool on) { goodbyeOnHello_ = on; }
  void setIgnoreGoodbye(bool on) { ignoreGoodbye_ = on; }
  void setUnsubscribedWithMinusOne(bool on) { unsubscribedMinusOne_ = on; }
  // Test behaviour: SUBSCRIBE requests wait for releaseHeldSubscriptions before they are
  // confirmed (those of connections that have gone meanwhile are dropped).
  void setHoldSubscriptions(bool on) { holdSubscriptions_ = on; }
  void releaseHeldSubscriptions();
  // Runs right after a SUBSCRIBED has gone out, before anything else is sent: where a router
  // that publishes while it confirms a subscription sends its events.
  void setAfterSubscribed(std::function<void(const std::string& topic)> fn) {
    afterSubscribed_ = std::move(fn);
  }
  // The "userMessage" of a call answered "wamp.error.invalid_argument" for an argument of the
  // wrong type.
  void setArgumentTypeMessage(std::string text) { argumentTypeMessage_ = std::move(text); }
  // A connection whose session is not open this long after it came (no HELLO, or no
  // AUTHENTICATE after the challenge) is closed, so that idle sockets do not pile up; none
  // (the default) waits for ever. Applies to connections that come from now on.
  void setOpeningTimeLimit(std::optional<std::int64_t> ms) { openingTimeLimitMs_ = ms; }
  // Where the router says why it ended a connection (a broken protocol, an opening that took
  // too long); nothing is said without one.
  void setLog(std::function<void(const std::string& line)> log) { log_ = std::move(log); }
  // Says one line in that log.
  void report(const std::string& line) const {
    if (log_) log_(line);
  }

  std::size_t connectionCount() const { return connections_.size(); }
  std::size_t sessionCount() const;
  std::size_t subscriberCount(const std::string& topic) const;

  // Connection handling, used by the transports.
  std::uint64_t attach(std::shared_ptr<RouterPeer> peer);
  void receive(std::uint64_t connection, const Json& message);
  void detach(std::uint64_t connection);
  // Ends a connection whose peer broke the protocol: ABORT "wamp.error.protocol_violation" with
  // the message, then the close code 1002.
  void refuse(std::uint64_t connection, const std::string& message);

 private:
  struct Connection {
    std::shared_ptr<RouterPeer> peer;
    enum class State { hello, challenged, established } state = State::hello;
    std::uint64_t sessionId = 0;
    std::string authid;
    std::string authrole;
    Json challengeExtra;
    std::optional<Principal> principal;
    std::set<std::uint64_t> subscriptions;
    bool goodbyeSent = false;
    // Closes the connection when its opening takes too long.
    Timer openingTimer;
  };

  void send(std::uint64_t connection, const Json& message);
  void abort(std::uint64_t connection, const std::string& reason, const std::string& message,
             int closeCode = 1000);
  void onHello(std::uint64_t id, Connection& c, const Json& m);
  void onAuthenticate(std::uint64_t id, Connection& c, const Json& m);
  void onCall(std::uint64_t id, Connection& c, const Json& m);
  void onSubscribe(std::uint64_t id, Connection& c, const Json& m);
  void onUnsubscribe(std::uint64_t id, Connection& c, const Json& m);
  std::uint64_t subscriptionIdFor(const std::string& topic);
  std::size_t publishWhere(const std::string& topic, const Json& args, const Json& kwargs,
                           const std::function<bool(const Connection&)>& eligible);

  std::string realm_;
  std::map<std::string, Principal> principals_;
  std::map<std::string, Procedure> procedures_;
  std::function<std::optional<Principal>(const std::string&)> resolver_;
  std::map<std::uint64_t, Connection> connections_;
  std::map<std::string, std::uint64_t> topicIds_;
  std::uint64_t nextConnection_ = 1;
  std::uint64_t nextId_ = 1;
  bool goodbyeOnHello_ = false;
  bool ignoreGoodbye_ = false;
  bool unsubscribedMinusOne_ = false;
  bool holdSubscriptions_ = false;
  struct HeldSubscribe {
    std::uint64_t connection;
    Json request;
    std::string topic;
  };
  std::vector<HeldSubscribe> heldSubscribes_;
  std::function<void(const std::string&)> afterSubscribed_;
  std::string argumentTypeMessage_ = "An argument has the wrong type.";
  std::optional<std::int64_t> openingTimeLimitMs_;
  std::function<void(const std::string&)> log_;

  void openingTimedOut(std::uint64_t connection);
};

}  // namespace mensalo::wamp

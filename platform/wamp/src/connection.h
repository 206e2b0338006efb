#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "mensalo/async/broadcast.h"
#include "mensalo/async/future.h"
#include "mensalo/async/scheduler.h"
#include "mensalo/wamp/client.h"
#include "mensalo/wamp/session.h"

namespace mensalo::wamp::detail {

struct PendingCall {
  Promise<CallResult> first;
  std::shared_ptr<Broadcast<CallResult>> all = std::make_shared<Broadcast<CallResult>>();
};

// One local subscriber. A router may publish while it confirms the subscription, so events can
// arrive before anyone could listen: they are kept, with the end, for the first listener.
struct LocalSubscriber {
  std::weak_ptr<Connection> connection;
  std::uint64_t subscriptionId = 0;
  bool active = true;
  // Completed when the router revokes the subscription.
  Promise<void> revoked;

  void deliver(const Event& event);
  // The router or the connection ended the subscription.
  void end();
  // The subscriber ended it: what was kept for it goes too.
  void cancel();
  Subscription listen(StreamListener<Event> listener);

 private:
  std::shared_ptr<Broadcast<Event>> events_ = std::make_shared<Broadcast<Event>>();
  bool listened_ = false;
  bool endedUnheard_ = false;
  std::vector<Event> unheard_;
};

// The state of one connect attempt and the session it may become; shared by the client and its
// session, reached from transport callbacks only through weak references.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  explicit Connection(ClientConfig config) : config_(std::move(config)) {}

  Stream<std::shared_ptr<Session>> connect(ConnectOptions options);
  Future<void> disconnect();

  Future<CallResult> call(const std::string& procedure, const Json& args, const Json& kwargs);
  Stream<CallResult> callProgressive(const std::string& procedure, const Json& args,
                                     const Json& kwargs);
  Future<std::shared_ptr<TopicSubscription>> subscribe(const std::string& topic);
  Future<void> unsubscribe(const std::shared_ptr<LocalSubscriber>& subscriber);
  Future<void> closeSession(std::optional<int> timeoutMs);
  bool isConnected() const;
  Future<void> onDisconnect() const { return disconnected_.future(); }

  const ClientConfig& config() const { return config_; }
  std::uint64_t sessionId = 0;
  std::string realm;
  std::string authRole;
  Json welcomeDetails = Json::object();

 private:
  enum class State { idle, opening, established, ended };

  void onOpen();
  void onOpenFailed(const std::string& reason);
  void onMessage(const Json& m);
  void onClosed(std::optional<int> code, const std::string& fault);
  void onOpeningMessage(const Json& m);
  void onResult(const Json& m);
  void onError(const Json& m);
  void onEvent(const Json& m);
  void onUnsubscribed(const Json& m);
  void failOpening(std::exception_ptr error);
  // The router broke the protocol: the connection ends as a loss that names the fault.
  void violation(const std::string& fault);
  // Something came for a subscription without local subscribers: fine for one that was left.
  void noSubscriber(std::uint64_t subscription, const std::string& what);
  void endMessageStream();
  std::uint64_t nextRequest() { return ++lastRequest_; }
  PendingCall& startCall(const std::string& procedure, const Json& args, const Json& kwargs);

  ClientConfig config_;
  State state_ = State::idle;
  std::unique_ptr<Broadcast<std::shared_ptr<Session>>> sessions_ =
      std::make_unique<Broadcast<std::shared_ptr<Session>>>();
  bool goodbyeSent_ = false;
  bool goodbyeReceived_ = false;
  bool messageStreamEnded_ = false;
  std::uint64_t lastRequest_ = 0;
  std::map<std::uint64_t, PendingCall> calls_;
  std::map<std::uint64_t, std::pair<std::string, Promise<std::shared_ptr<TopicSubscription>>>>
      subscribing_;
  std::map<std::uint64_t, Promise<void>> unsubscribing_;
  std::map<std::uint64_t, std::vector<std::shared_ptr<LocalSubscriber>>> subscribers_;
  // Every subscription id the router gave this session, left or not.
  std::set<std::uint64_t> givenSubscriptions_;
  Promise<void> disconnected_;
  Timer closeTimer_;
  std::vector<Promise<void>> closeWaiters_;
};

}  // namespace mensalo::wamp::detail

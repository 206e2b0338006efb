#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "mensalo/async/broadcast.h"
#include "mensalo/async/future.h"
#include "mensalo/wamp/json.h"

namespace mensalo::wamp {

namespace detail {
class Connection;
struct LocalSubscriber;
}  // namespace detail

// One RESULT of a call. args is the message's list of positional arguments, or null when it
// carries none (an empty list is a list); kwargs is empty when it carries none. A byte payload of
// the message's own leaves both so.
struct CallResult {
  Json args = nullptr;
  Json kwargs = Json::object();
  Json details = Json::object();
  std::optional<Bytes> payload;
  bool progress = false;
};

// One EVENT of a topic; args and kwargs as in CallResult.
struct Event {
  std::uint64_t publicationId = 0;
  Json args = nullptr;
  Json kwargs = Json::object();
  Json details = Json::object();
  std::optional<Bytes> payload;
};

// One local subscriber of a topic. Several local subscribers of the same topic share the
// router's subscription; each hears every event and unsubscribes on its own.
class TopicSubscription {
 public:
  explicit TopicSubscription(std::shared_ptr<detail::LocalSubscriber> subscriber);
  ~TopicSubscription();
  TopicSubscription(const TopicSubscription&) = delete;
  TopicSubscription& operator=(const TopicSubscription&) = delete;

  std::uint64_t id() const;
  // The events of this subscriber; ends when it is unsubscribed, revoked or the session ends.
  Stream<Event> events() const;
  // Completes when the router revokes the subscription (UNSUBSCRIBED naming it), before the
  // events end; never when it ends any other way.
  Future<void> revoked() const;
  // Stops this subscriber; the router is told once the topic's last local subscriber goes.
  Future<void> unsubscribe();
  bool isActive() const;

 private:
  std::shared_ptr<detail::LocalSubscriber> subscriber_;
};

// An established WAMP session.
class Session {
 public:
  explicit Session(std::shared_ptr<detail::Connection> connection);

  std::uint64_t id() const;
  const std::string& realm() const;
  // The role the router's WELCOME gave.
  const std::string& authRole() const;
  const Json& welcomeDetails() const;

  // Sends CALL (args and kwargs: a list and a map, or null for none); completes with the first
  // RESULT, progressive or final; an ERROR reply fails it with WampError.
  Future<CallResult> call(const std::string& procedure, const Json& args = nullptr,
                          const Json& kwargs = nullptr);
  // Every RESULT of one call; ends after the first one that is not progressive.
  Stream<CallResult> callProgressive(const std::string& procedure, const Json& args = nullptr,
                                     const Json& kwargs = nullptr);
  Future<std::shared_ptr<TopicSubscription>> subscribe(const std::string& topic);

  // Sends GOODBYE. With a time-out the transport is closed when it has passed (or earlier when
  // the router has closed it) and the future completes then; without, at once.
  Future<void> close(std::optional<int> timeoutMs = std::nullopt);
  // True while the transport is open and the session's message stream has not ended.
  bool isConnected() const;
  // Completes when the connection has ended.
  Future<void> onDisconnect() const;

 private:
  std::shared_ptr<detail::Connection> connection_;
};

}  // namespace mensalo::wamp

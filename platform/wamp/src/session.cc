/*
 * Gives the application its handles on a running connection: a session passes its requests on to
 * the connection, and a topic subscription works through a subscriber object that holds the event
 * stream. Events delivered before anyone listens wait in the subscriber, and the first listener
 * gets them ahead of later ones.
 */
#include "mensalo/wamp/session.h"

#include "connection.h"

namespace mensalo::wamp {

namespace detail {

void LocalSubscriber::deliver(const Event& event) {
  if (listened_) {
    events_->add(event);
  } else {
    unheard_.push_back(event);
  }
}

// With nobody listening yet, the close is only noted, so that the first listener still gets the
// waiting events before the stream ends.
void LocalSubscriber::end() {
  active = false;
  if (listened_) {
    events_->close();
  } else {
    endedUnheard_ = true;
  }
}

// Unlike end(), this throws the waiting events away. Setting listened_ makes a later listen() skip
// both the replay and a second close.
void LocalSubscriber::cancel() {
  unheard_.clear();
  active = false;
  listened_ = true;
  events_->close();
}

Subscription LocalSubscriber::listen(StreamListener<Event> listener) {
  Subscription subscription = events_->listenWith(std::move(listener));
  if (!listened_) {
    listened_ = true;
    // Queued behind the listener's registration, so they reach it first and in order.
    for (auto& event : unheard_)
      events_->add(std::move(event));
    unheard_.clear();
    if (endedUnheard_) events_->close();
  }
  return subscription;
}

}  // namespace detail

TopicSubscription::TopicSubscription(std::shared_ptr<detail::LocalSubscriber> subscriber)
    : subscriber_(std::move(subscriber)) {}

// Destroying the handle unsubscribes. Nobody waits for the outcome, and an exception must not
// leave a destructor.
TopicSubscription::~TopicSubscription() {
  try {
    unsubscribe();
  } catch (...) {
  }
}

std::uint64_t TopicSubscription::id() const {
  return subscriber_->subscriptionId;
}

Stream<Event> TopicSubscription::events() const {
  // The stream shares the subscriber, not this handle, so it can still be listened to after the
  // handle is gone.
  auto subscriber = subscriber_;
  return Stream<Event>(
      [subscriber](StreamListener<Event> l) { return subscriber->listen(std::move(l)); });
}

Future<void> TopicSubscription::revoked() const {
  return subscriber_->revoked.future();
}

Future<void> TopicSubscription::unsubscribe() {
  auto connection = subscriber_->connection.lock();
  // With the connection gone there is no one to tell: the stream is closed here and the result is
  // ready at once.
  if (!connection) {
    subscriber_->cancel();
    return Future<void>::ready();
  }
  return connection->unsubscribe(subscriber_);
}

bool TopicSubscription::isActive() const {
  return subscriber_->active;
}

Session::Session(std::shared_ptr<detail::Connection> connection)
    : connection_(std::move(connection)) {}

std::uint64_t Session::id() const {
  return connection_->sessionId;
}
const std::string& Session::realm() const {
  return connection_->realm;
}
const std::string& Session::authRole() const {
  return connection_->authRole;
}
const Json& Session::welcomeDetails() const {
  return connection_->welcomeDetails;
}

Future<CallResult> Session::call(const std::string& procedure, const Json& args,
                                 const Json& kwargs) {
  return connection_->call(procedure, args, kwargs);
}

Stream<CallResult> Session::callProgressive(const std::string& procedure, const Json& args,
                                            const Json& kwargs) {
  return connection_->callProgressive(procedure, args, kwargs);
}

Future<std::shared_ptr<TopicSubscription>> Session::subscribe(const std::string& topic) {
  return connection_->subscribe(topic);
}

Future<void> Session::close(std::optional<int> timeoutMs) {
  return connection_->closeSession(timeoutMs);
}

bool Session::isConnected() const {
  return connection_->isConnected();
}

Future<void> Session::onDisconnect() const {
  return connection_->onDisconnect();
}

}  // namespace mensalo::wamp

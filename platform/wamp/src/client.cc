/*
 * Runs the client side of a WAMP session on top of a transport, whose events drive a connection
 * from opening through the handshake to an established session and its end. Each request is stored
 * under its id before it is sent; the matching RESULT, ERROR or confirmation, or the end of the
 * session, takes the entry out and completes what waits on it. Events are handed out by
 * subscription id, since several local subscribers may share one router subscription. Calls and
 * subscriptions need an established session, so connect() has to come first. The public client at
 * the end only forwards to this connection.
 */
#include "mensalo/wamp/client.h"

#include "connection.h"
#include "mensalo/wamp/binary_payload.h"
#include "mensalo/wamp/errors.h"
#include "mensalo/wamp/messages.h"

namespace mensalo::wamp {

namespace detail {

namespace {

std::exception_ptr couldNotConnect(const std::string& message) {
  return std::make_exception_ptr(AbortError(kCouldNotConnect, Json{{"message", message}}));
}

// Arguments, keyword arguments and payload after a message's fixed part.
template <typename R>
void readArguments(const Json& m, std::size_t start, R& out) {
  // With nothing after the fixed part, out keeps its defaults: args stays null in a CallResult but
  // an empty list in the parts that onError() passes.
  if (m.size() <= start) return;
  const Json& first = m[start];
  // A binary element is the whole payload, so args and kwargs keep their defaults and later
  // elements are not read.
  if (first.is_binary()) {
    out.payload = bytesOf(first);
    return;
  }
  if (first.is_array()) {
    out.args = first;
  } else {
    // A string after the fixed part that is no valid payload stays data.
    out.args = Json::array({first});
  }
  if (m.size() > start + 1 && m[start + 1].is_object()) out.kwargs = m[start + 1];
}

template <typename F>
void guarded(F&& fn) {
  // Transport callbacks come from the main loop: nothing may escape them.
  try {
    fn();
  } catch (...) {
  }
}

}  // namespace

Stream<std::shared_ptr<Session>> Connection::connect(ConnectOptions options) {
  auto stream = sessions_->stream();
  // Only the first call opens anything; a later one, even after the connection has ended, just
  // gets the stream of the same sessions.
  if (state_ != State::idle) return stream;
  state_ = State::opening;
  // The connection holds the transport, and the transport holds these callbacks. Strong references
  // in them would make a cycle that keeps both alive.
  std::weak_ptr<Connection> weak = weak_from_this();
  TransportEvents events;
  events.onOpen = [weak]() {
    guarded([&] {
      if (auto self = weak.lock()) self->onOpen();
    });
  };
  events.onOpenFailed = [weak](const std::string& reason) {
    guarded([&] {
      if (auto self = weak.lock()) self->onOpenFailed(reason);
    });
  };
  events.onMessage = [weak](const Json& m) {
    guarded([&] {
      if (auto self = weak.lock()) self->onMessage(m);
    });
  };
  events.onClosed = [weak](std::optional<int> code, const std::string& fault) {
    guarded([&] {
      if (auto self = weak.lock()) self->onClosed(code, fault);
    });
  };
  if (!config_.transport) {
    failOpening(couldNotConnect("Could not connect to server. No transport."));
    return stream;
  }
  config_.transport->open(std::move(events), options.pingIntervalMs.value_or(0));
  return stream;
}

void Connection::onOpen() {
  // disconnect() may have ended the connection while it was opening; a late open must then not
  // start a handshake.
  if (state_ != State::opening) return;
  config_.transport->send(helloMessage(config_.realm, config_.authId));
}

void Connection::onOpenFailed(const std::string& reason) {
  if (state_ != State::opening) return;
  failOpening(couldNotConnect("Could not connect to server. " + reason));
}

// Ends an attempt that never became a session. The state changes before the transport is closed,
// so the onClosed() that follows finds the connection ended and does not report a second error.
void Connection::failOpening(std::exception_ptr error) {
  state_ = State::ended;
  messageStreamEnded_ = true;
  sessions_->addError(error);
  sessions_->close();
  if (config_.transport && config_.transport->isOpen()) config_.transport->close(1000, "");
  if (!disconnected_.isCompleted()) disconnected_.setValue();
}

void Connection::onMessage(const Json& m) {
  if (state_ == State::opening) {
    onOpeningMessage(m);
    return;
  }
  // Anything that arrives before connect() or after the end is dropped.
  if (state_ != State::established) return;
  switch (m[0].get<int>()) {
    case kResult:
      onResult(m);
      break;
    case kError:
      onError(m);
      break;
    case kEvent:
      onEvent(m);
      break;
    case kSubscribed: {
      auto request = m[1].get<std::uint64_t>();
      auto it = subscribing_.find(request);
      // The first answer removes the entry, so a repeated SUBSCRIBED is treated like one for a
      // request that was never made.
      if (it == subscribing_.end()) {
        violation("The server confirmed subscription request " + std::to_string(request) +
                  ", which this session never made or which was answered before.");
        break;
      }
      auto promise = it->second.second;
      subscribing_.erase(it);
      auto local = std::make_shared<LocalSubscriber>();
      local->connection = weak_from_this();
      local->subscriptionId = m[2].get<std::uint64_t>();
      // A router that gives the same id for a second subscription to a topic adds a second entry
      // to this list, so one EVENT reaches both subscribers.
      subscribers_[local->subscriptionId].push_back(local);
      // The id stays here after the subscription ends, which lets noSubscriber() tell a late
      // message from one about an id that was never given.
      givenSubscriptions_.insert(local->subscriptionId);
      promise.setValue(std::make_shared<TopicSubscription>(local));
      break;
    }
    case kUnsubscribed:
      onUnsubscribed(m);
      break;
    case kGoodbye:
      goodbyeReceived_ = true;
      // If this side sent GOODBYE first, the router's is the answer to it and needs no reply. In
      // both cases the transport is closed, and onClosed() takes the end as normal because
      // goodbyeReceived_ is set.
      if (!goodbyeSent_) {
        config_.transport->send(Json::array({kGoodbye, Json::object(), kCloseGoodbyeAndOut}));
      }
      config_.transport->close(1000, "");
      break;
    default:
      break;  // other type codes are ignored
  }
}

// Carries the handshake after HELLO: a CHALLENGE is answered with AUTHENTICATE, and WELCOME
// establishes the session. ABORT fails the opening with the router's reason and details.
void Connection::onOpeningMessage(const Json& m) {
  switch (m[0].get<int>()) {
    case kChallenge: {
      if (m[1] != "wampcra" || !config_.authentication) {
        // The ABORT has to go out before failOpening(), which closes the transport.
        config_.transport->send(
            Json::array({kAbort, Json{{"message", "unsupported authentication method"}},
                         "wamp.error.cannot_authenticate"}));
        failOpening(std::make_exception_ptr(AbortError("wamp.error.cannot_authenticate")));
        return;
      }
      std::string signature;
      // Computing the answer runs the challenge handler, which may throw. Its message then goes
      // into both the ABORT and the error on the sessions stream.
      try {
        signature = config_.authentication->answer(m[2]);
      } catch (const std::exception& e) {
        config_.transport->send(
            Json::array({kAbort, Json{{"message", e.what()}}, "wamp.error.cannot_authenticate"}));
        failOpening(std::make_exception_ptr(
            AbortError("wamp.error.cannot_authenticate", Json{{"message", e.what()}})));
        return;
      }
      config_.transport->send(Json::array({kAuthenticate, signature, Json::object()}));
      break;
    }
    case kWelcome: {
      // The state and the session's fields are set before the Session is handed out, because a
      // listener may make a call at once and isConnected() must then be true.
      state_ = State::established;
      sessionId = m[1].get<std::uint64_t>();
      welcomeDetails = m[2];
      auto r = welcomeDetails.find("realm");
      // A WELCOME that names no realm, or one that is not a string, leaves the configured realm in
      // force.
      realm = r != welcomeDetails.end() && r->is_string() ? r->get<std::string>() : config_.realm;
      auto role = welcomeDetails.find("authrole");
      authRole = role != welcomeDetails.end() && role->is_string() ? role->get<std::string>() : "";
      sessions_->add(std::make_shared<Session>(shared_from_this()));
      break;
    }
    case kAbort:
      failOpening(std::make_exception_ptr(AbortError(m[2].get<std::string>(), m[1])));
      break;
    case kGoodbye:
      // A GOODBYE during the handshake ends the sessions stream without an error and gets no
      // reply. The future of the disconnect completes later, in onClosed().
      goodbyeReceived_ = true;
      state_ = State::ended;
      messageStreamEnded_ = true;
      sessions_->close();
      config_.transport->close(1000, "");
      break;
    default:
      break;
  }
}

void Connection::violation(const std::string& fault) {
  // The transport tells the peer, logs it and reports the loss, which fails every waiting call
  // and ends every subscription.
  if (config_.transport && config_.transport->isOpen()) config_.transport->refuse(fault);
}

void Connection::onResult(const Json& m) {
  auto request = m[1].get<std::uint64_t>();
  auto it = calls_.find(request);
  if (it == calls_.end()) {
    violation("The server sent a RESULT for request " + std::to_string(request) +
              ", for which no call waits.");
    return;
  }
  CallResult result;
  result.details = m[2];
  auto progress = m[2].find("progress");
  // Only the boolean true marks a progressive result; a missing key or the number 1 makes it
  // final.
  result.progress = progress != m[2].end() && *progress == true;
  readArguments(m, 3, result);
  // Copied before the erase, which destroys the entry that the iterator points to.
  PendingCall pending = it->second;
  if (!result.progress) calls_.erase(it);
  // A large reply is copied only for the progressive stream, and only when someone listens.
  const bool streamed = pending.all->hasListener();
  // The future takes only the first RESULT. With two progressive ones and a final one, it gets the
  // first, while a listening stream gets all three and then ends.
  if (!pending.first.isCompleted()) {
    if (streamed) {
      pending.first.setValue(result);
    } else {
      pending.first.setValue(std::move(result));
    }
  }
  // This must use the streamed value read above and not ask for listeners again: when it was
  // false, result has been moved from.
  if (streamed) pending.all->add(result);
  if (!result.progress) pending.all->close();
}

void Connection::onError(const Json& m) {
  auto requestType = m[1].get<std::int64_t>();
  auto request = m[2].get<std::uint64_t>();
  struct {
    Json args = Json::array();
    Json kwargs = Json::object();
    std::optional<Bytes> payload;
  } parts;
  // The fixed part of an ERROR has five elements: the type code, the type of the failed request,
  // its id, the details and the error name.
  readArguments(m, 5, parts);
  WampError failure(m[4].get<std::string>(), std::move(parts.args), std::move(parts.kwargs), m[3]);
  if (parts.payload) failure.setPayload(std::move(*parts.payload));
  auto error = std::make_exception_ptr(std::move(failure));
  auto unanswerable = [&]() {
    violation("The server sent an ERROR for request " + std::to_string(request) + " of type " +
              std::to_string(requestType) + ", for which nothing waits.");
  };
  // The request type chooses the map to search, so an ERROR of type CALL that carries the id of a
  // waiting SUBSCRIBE matches nothing and counts as a violation.
  if (requestType == kCall) {
    auto it = calls_.find(request);
    if (it == calls_.end()) return unanswerable();
    PendingCall pending = it->second;
    calls_.erase(it);
    // After a progressive RESULT the future is already completed, and the error then reaches only
    // the stream.
    if (!pending.first.isCompleted()) pending.first.setError(error);
    pending.all->addError(error);
    pending.all->close();
  } else if (requestType == kSubscribe) {
    auto it = subscribing_.find(request);
    if (it == subscribing_.end()) return unanswerable();
    auto promise = it->second.second;
    subscribing_.erase(it);
    promise.setError(error);
  } else if (requestType == kUnsubscribe) {
    auto it = unsubscribing_.find(request);
    if (it == unsubscribing_.end()) return unanswerable();
    auto promise = it->second;
    unsubscribing_.erase(it);
    promise.setError(error);
  } else {
    // This side sends no other request that could fail.
    unanswerable();
  }
}

void Connection::noSubscriber(std::uint64_t subscription, const std::string& what) {
  // What the router sends for a subscription this side has just left may still be under way;
  // one the router never gave is a fault.
  if (givenSubscriptions_.count(subscription) == 0) {
    violation(what + std::to_string(subscription) + ", which it never gave this session.");
  }
}

void Connection::onEvent(const Json& m) {
  auto subscription = m[1].get<std::uint64_t>();
  auto it = subscribers_.find(subscription);
  if (it == subscribers_.end()) {
    noSubscriber(subscription, "The server sent an EVENT for subscription ");
    return;
  }
  Event event;
  event.publicationId = m[2].get<std::uint64_t>();
  event.details = m[3];
  // Four elements come first: type code, subscription, publication and details.
  readArguments(m, 4, event);
  for (const auto& local : it->second) {
    if (local->active) local->deliver(event);
  }
}

void Connection::onUnsubscribed(const Json& m) {
  auto request = m[1].get<std::uint64_t>();
  if (request == 0) {
    // The router revoked a subscription: every local subscriber of it ends.
    const Json* sub = nullptr;
    if (m.size() > 2 && m[2].is_object()) {
      auto named = m[2].find("subscription");
      // An id that is a string or a negative number counts as not named.
      if (named != m[2].end() && named->is_number_unsigned()) sub = &*named;
    }
    if (sub == nullptr) {
      violation("The server revoked a subscription without naming it.");
      return;
    }
    auto subscription = sub->get<std::uint64_t>();
    auto it = subscribers_.find(subscription);
    if (it == subscribers_.end()) {
      noSubscriber(subscription, "The server revoked subscription ");
      return;
    }
    // The list is taken out of the map before anyone is told. A listener that reacts by
    // unsubscribing then finds no entry, and no UNSUBSCRIBE goes out for a subscription the router
    // has already dropped.
    auto locals = std::move(it->second);
    subscribers_.erase(it);
    for (const auto& local : locals) {
      if (!local->revoked.isCompleted()) local->revoked.setValue();
      local->end();
    }
    return;
  }
  auto it = unsubscribing_.find(request);
  if (it == unsubscribing_.end()) {
    violation("The server confirmed unsubscribe request " + std::to_string(request) +
              ", which this session never made or which was answered before.");
    return;
  }
  auto promise = it->second;
  unsubscribing_.erase(it);
  promise.setValue();
}

// Handles the end of the transport in any state. For a connection already ended, only the close
// waiters and the disconnect future are left to complete.
void Connection::onClosed(std::optional<int> code, const std::string& fault) {
  closeTimer_.cancel();
  if (state_ == State::opening) {
    failOpening(couldNotConnect("Could not connect to server. " +
                                (fault.empty() ? "The connection closed while opening." : fault)));
  } else if (state_ == State::established) {
    state_ = State::ended;
    // A GOODBYE from either side makes the end normal whatever the code. Without one, 1000 is
    // normal, while 1001 from an unanswered ping, or no code at all, is reported as a lost
    // connection.
    bool normal = goodbyeSent_ || goodbyeReceived_ || (code && *code <= 1000);
    endMessageStream();
    if (!normal) {
      sessions_->addError(
          couldNotConnect(fault.empty() ? "Connection lost." : "Connection lost. " + fault));
      sessions_->close();
    }
  }
  state_ = State::ended;
  // Moved out first, so that code run by a completing future can add a waiter without changing the
  // list being walked.
  auto waiters = std::move(closeWaiters_);
  closeWaiters_.clear();
  for (auto& w : waiters) {
    if (!w.isCompleted()) w.setValue();
  }
  if (!disconnected_.isCompleted()) disconnected_.setValue();
}

void Connection::endMessageStream() {
  // Set before anything is completed: isConnected() is now false, so a callback that tries a new
  // call is refused instead of adding to maps being emptied. Each map is likewise moved out before
  // its entries are told.
  messageStreamEnded_ = true;
  auto calls = std::move(calls_);
  calls_.clear();
  auto closed = std::make_exception_ptr(ConnectionClosedError());
  for (auto& [id, pending] : calls) {
    if (!pending.first.isCompleted()) pending.first.setError(closed);
    pending.all->addError(closed);
    pending.all->close();
  }
  auto subscribing = std::move(subscribing_);
  subscribing_.clear();
  for (auto& [id, entry] : subscribing)
    entry.second.setError(closed);
  auto unsubscribing = std::move(unsubscribing_);
  unsubscribing_.clear();
  // Waiting unsubscribe requests succeed rather than fail, since their subscriptions end with the
  // session anyway.
  for (auto& [id, promise] : unsubscribing)
    promise.setValue();
  auto subscribers = std::move(subscribers_);
  subscribers_.clear();
  for (auto& [id, locals] : subscribers) {
    for (const auto& local : locals)
      local->end();
  }
}

// Closes without a GOODBYE. With an open transport the returned future completes once onClosed()
// has run; otherwise it is complete already.
Future<void> Connection::disconnect() {
  if (!sessions_->isClosed()) sessions_->close();
  if (state_ == State::opening) {
    state_ = State::ended;
    messageStreamEnded_ = true;
  }
  if (config_.transport && config_.transport->isOpen()) {
    config_.transport->close(1000, "");
    return disconnected_.future();
  }
  if (state_ != State::ended) state_ = State::ended;
  if (!disconnected_.isCompleted()) disconnected_.setValue();
  return Future<void>::ready();
}

bool Connection::isConnected() const {
  return state_ == State::established && !messageStreamEnded_ && config_.transport &&
         config_.transport->isOpen();
}

PendingCall& Connection::startCall(const std::string& procedure, const Json& args,
                                   const Json& kwargs) {
  std::uint64_t request = nextRequest();
  // The reference is still valid after send(), because transport callbacks never run inside send()
  // and so no reply can erase the entry in between. Callers take the future or the stream from it
  // at once.
  PendingCall& pending = calls_[request];
  // Binary args travel as the single payload element after the procedure, not as a list of
  // arguments.
  const Json* payload = args.is_binary() ? &args : nullptr;
  config_.transport->send(callMessage(request, procedure, args, kwargs, payload));
  return pending;
}

Future<CallResult> Connection::call(const std::string& procedure, const Json& args,
                                    const Json& kwargs) {
  if (!isConnected()) return Future<CallResult>::failedWith(ConnectionClosedError());
  return startCall(procedure, args, kwargs).first.future();
}

Stream<CallResult> Connection::callProgressive(const std::string& procedure, const Json& args,
                                               const Json& kwargs) {
  // Unlike call(), which fails its future, this gives a stream that ends without a result or an
  // error.
  if (!isConnected()) {
    auto closed = std::make_shared<Broadcast<CallResult>>();
    closed->close();
    // A stream that only ends: keep its broadcast alive with the handle.
    return Stream<CallResult>(
        [closed](StreamListener<CallResult> l) { return closed->listenWith(std::move(l)); });
  }
  // The stream holds the broadcast itself, so it outlives the map entry that the final RESULT
  // erases.
  auto all = startCall(procedure, args, kwargs).all;
  return Stream<CallResult>(
      [all](StreamListener<CallResult> l) { return all->listenWith(std::move(l)); });
}

Future<std::shared_ptr<TopicSubscription>> Connection::subscribe(const std::string& topic) {
  if (!isConnected()) {
    return Future<std::shared_ptr<TopicSubscription>>::failedWith(ConnectionClosedError());
  }
  std::uint64_t request = nextRequest();
  Promise<std::shared_ptr<TopicSubscription>> promise;
  // The stored copy and the local promise share one state, so completing the copy in onMessage()
  // or onError() completes the future returned here.
  subscribing_[request] = {topic, promise};
  config_.transport->send(Json::array({kSubscribe, request, Json::object(), topic}));
  return promise.future();
}

// Only the last local subscriber of a subscription causes an UNSUBSCRIBE. With two of them, the
// first to leave gets a completed future and nothing is sent; the second waits for the router's
// confirmation.
Future<void> Connection::unsubscribe(const std::shared_ptr<LocalSubscriber>& subscriber) {
  if (!subscriber->active) return Future<void>::ready();
  subscriber->cancel();
  auto it = subscribers_.find(subscriber->subscriptionId);
  // The entry is already gone when the router revoked the subscription or the session ended.
  if (it == subscribers_.end()) return Future<void>::ready();
  std::erase(it->second, subscriber);
  if (!it->second.empty()) return Future<void>::ready();
  // Events still under way now find no entry, and noSubscriber() drops them because the id was
  // once given.
  subscribers_.erase(it);
  if (!isConnected()) return Future<void>::ready();
  std::uint64_t request = nextRequest();
  Promise<void> promise;
  unsubscribing_[request] = promise;
  config_.transport->send(Json::array({kUnsubscribe, request, subscriber->subscriptionId}));
  return promise.future();
}

Future<void> Connection::closeSession(std::optional<int> timeoutMs) {
  if (!isConnected()) return Future<void>::ready();
  // A second close() sends no second GOODBYE, but with a time-out it still waits for the end.
  if (!goodbyeSent_) {
    goodbyeSent_ = true;
    config_.transport->send(goodbyeMessage());
  }
  // Without a time-out nothing is waited for; the transport closes when the router's GOODBYE
  // arrives in onMessage().
  if (!timeoutMs) return Future<void>::ready();
  Promise<void> promise;
  // Whichever comes first completes all the waiters: the time-out below, or onClosed(), which also
  // cancels the timer.
  closeWaiters_.push_back(promise);
  std::weak_ptr<Connection> weak = weak_from_this();
  closeTimer_.start(*timeoutMs, [weak]() {
    guarded([&] {
      auto self = weak.lock();
      if (!self) return;
      if (self->config_.transport->isOpen()) self->config_.transport->close(1000, "");
      auto waiters = std::move(self->closeWaiters_);
      self->closeWaiters_.clear();
      for (auto& w : waiters) {
        if (!w.isCompleted()) w.setValue();
      }
    });
  });
  return promise.future();
}

}  // namespace detail

// The connection has to be owned by a shared_ptr, or weak_from_this() would give its callbacks an
// empty pointer and they would do nothing.
Client::Client(ClientConfig config)
    : connection_(std::make_shared<detail::Connection>(std::move(config))) {}

// Sends no GOODBYE and closes nothing explicitly. It only releases this reference, and a Session
// still held elsewhere keeps the connection alive.
Client::~Client() = default;

Stream<std::shared_ptr<Session>> Client::connect(ConnectOptions options) {
  return connection_->connect(options);
}

Future<void> Client::disconnect() {
  return connection_->disconnect();
}

// May be null when none was configured; connect() then reports a failed opening.
const std::shared_ptr<Transport>& Client::transport() const {
  return connection_->config().transport;
}

}  // namespace mensalo::wamp

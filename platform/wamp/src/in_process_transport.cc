/*
 * Joins a WAMP client to a LocalRouter in the same process while keeping the timing of a socket.
 * Client messages pass through send() and router messages through Peer and deliverToClient(); both
 * are encoded to text, posted to the scheduler and decoded on the far side. The posted tasks hold
 * weak references and recheck the open flag and connection id, so text still queued when the
 * connection ends is discarded. Either opening_ or open_ is cleared before an end is reported,
 * which keeps competing ways of closing from reporting twice.
 */
#include "mensalo/wamp/in_process_transport.h"

#include "mensalo/async/scheduler.h"
#include "mensalo/wamp/messages.h"

namespace mensalo::wamp {

// The transport owns the router and the router's connection entry owns this peer, so the way back
// to the transport has to be weak or the three would keep each other alive.
class InProcessTransport::Peer final : public RouterPeer {
 public:
  explicit Peer(std::weak_ptr<InProcessTransport> owner) : owner_(std::move(owner)) {}
  void deliver(const Json& message) override {
    auto owner = owner_.lock();
    if (!owner) return;
    owner->deliverToClient(owner->routerSerializer_.encode(message));
  }
  void drop(std::optional<int> code) override {
    // The close is posted because deliver() posts too: with tasks run in posting order, an ABORT
    // or GOODBYE sent just before the drop is read while open_ is still true.
    std::weak_ptr<InProcessTransport> weak = owner_;
    Scheduler::current().post([weak, code]() {
      if (auto owner = weak.lock()) owner->closedByRouter(code);
    });
  }

 private:
  std::weak_ptr<InProcessTransport> owner_;
};

InProcessTransport::InProcessTransport(std::shared_ptr<LocalRouter> router,
                                       std::shared_ptr<const JsonSerializer> serializer)
    : Transport(std::move(serializer)), router_(std::move(router)) {}

InProcessTransport::~InProcessTransport() {
  // After close(), refuse() or a drop by the router open_ is already false, so the router is told
  // only if the connection was still up.
  if (open_ && router_) router_->detach(connection_);
}

std::shared_ptr<LocalRouter> InProcessTransport::testRouter(const std::string& realm,
                                                            const std::string& role) {
  auto router = std::make_shared<LocalRouter>(realm);
  // Any authid resolves to a principal with the same secret and the given role, so no principal
  // has to be added first.
  router->setPrincipalResolver([role](const std::string& authid) {
    return std::optional<LocalRouter::Principal>(
        LocalRouter::Principal{authid, kTestSecret, role, kTestSalt, 1000, 32});
  });
  return router;
}

void InProcessTransport::open(TransportEvents events, int /*pingIntervalMs*/) {
  events_ = std::move(events);
  opening_ = true;
  std::weak_ptr<InProcessTransport> weak = weak_from_this();
  // Posting lets open() return before a callback runs. If close() clears opening_ in the meantime,
  // this task does nothing and the one posted by close() reports the failure.
  Scheduler::current().post([weak]() {
    auto self = weak.lock();
    if (!self || !self->opening_) return;
    self->opening_ = false;
    if (!self->router_) {
      if (self->events_.onOpenFailed) self->events_.onOpenFailed("no router");
      return;
    }
    self->peer_ = std::make_shared<Peer>(weak);
    // The id must be stored and open_ set before onOpen runs, because a send() from that callback
    // checks open_ and captures connection_.
    self->connection_ = self->router_->attach(self->peer_);
    self->open_ = true;
    if (self->events_.onOpen) self->events_.onOpen();
  });
}

void InProcessTransport::send(const Json& message) {
  if (!open_) return;
  std::string text = serializer().encode(message);
  if (tap_) tap_(true, text);
  std::weak_ptr<InProcessTransport> weak = weak_from_this();
  // The id is captured now, so text queued for one connection cannot reach the router under a
  // later one.
  std::uint64_t connection = connection_;
  Scheduler::current().post([weak, connection, text = std::move(text)]() {
    auto self = weak.lock();
    if (!self || !self->open_ || self->connection_ != connection) return;
    auto decoded = self->routerSerializer_.read(text);
    auto router = self->router_;
    if (!decoded.refusal.empty()) {
      router->refuse(connection, "message " + decoded.refusal);
    } else if (decoded.message) {
      router->receive(connection, *decoded.message);
    }
  });
}

void InProcessTransport::deliverToClient(const std::string& text) {
  std::weak_ptr<InProcessTransport> weak = weak_from_this();
  std::uint64_t connection = connection_;
  Scheduler::current().post([weak, connection, text]() {
    auto self = weak.lock();
    if (!self || !self->open_ || self->connection_ != connection) return;
    // Incoming text is tapped on arrival, so discarded text is not seen here; outgoing text is
    // tapped as soon as it is sent.
    if (self->tap_) self->tap_(false, text);
    auto decoded = self->serializer().read(text);
    if (!decoded.refusal.empty()) {
      self->refuse("The server sent a message " + decoded.refusal + ".");
    } else if (decoded.message && self->events_.onMessage) {
      self->events_.onMessage(*decoded.message);
    }
  });
}

void InProcessTransport::refuse(const std::string& fault) {
  if (!open_) return;
  // As over a socket: the router hears the ABORT, then the connection ends as a loss.
  logProtocolViolation(fault);
  // Cleared before the router hears the ABORT: during the opening the router answers by dropping
  // the peer, and closedByRouter() must then find the connection closed, so that onClosed reports
  // only the protocol error.
  open_ = false;
  auto router = router_;
  router->receive(connection_, protocolViolationMessage(fault));
  router->detach(connection_);
  std::weak_ptr<InProcessTransport> weak = weak_from_this();
  Scheduler::current().post([weak, fault]() {
    auto self = weak.lock();
    if (self && self->events_.onClosed) self->events_.onClosed(kCloseProtocolError, fault);
  });
}

void InProcessTransport::closedByRouter(std::optional<int> code) {
  if (!open_) return;
  open_ = false;
  if (events_.onClosed) events_.onClosed(code, "");
}

void InProcessTransport::close(int code, const std::string& /*reason*/) {
  // Nothing is attached yet, so this ends as a failed opening and not as a closed connection.
  if (opening_) {
    opening_ = false;
    std::weak_ptr<InProcessTransport> weak = weak_from_this();
    Scheduler::current().post([weak]() {
      auto self = weak.lock();
      if (self && self->events_.onOpenFailed) self->events_.onOpenFailed("closed while opening");
    });
    return;
  }
  if (!open_) return;
  open_ = false;
  // The router forgets the connection at once, without calling drop(); only the client's own
  // onClosed is left for the scheduler.
  router_->detach(connection_);
  std::weak_ptr<InProcessTransport> weak = weak_from_this();
  Scheduler::current().post([weak, code]() {
    auto self = weak.lock();
    if (self && self->events_.onClosed) self->events_.onClosed(code, "");
  });
}

}  // namespace mensalo::wamp

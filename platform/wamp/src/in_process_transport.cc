#include "mensalo/wamp/in_process_transport.h"

#include "mensalo/async/scheduler.h"

namespace mensalo::wamp {

class InProcessTransport::Peer final : public RouterPeer {
 public:
  explicit Peer(std::weak_ptr<InProcessTransport> owner) : owner_(std::move(owner)) {}
  void deliver(const Json& message) override {
    auto owner = owner_.lock();
    if (!owner) return;
    owner->deliverToClient(owner->routerSerializer_.encode(message));
  }
  void drop(std::optional<int> code) override {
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
  if (open_ && router_) router_->detach(connection_);
}

std::shared_ptr<LocalRouter> InProcessTransport::testRouter(const std::string& realm,
                                                            const std::string& role) {
  auto router = std::make_shared<LocalRouter>(realm);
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
  Scheduler::current().post([weak]() {
    auto self = weak.lock();
    if (!self || !self->opening_) return;
    self->opening_ = false;
    if (!self->router_) {
      if (self->events_.onOpenFailed) self->events_.onOpenFailed("no router");
      return;
    }
    self->peer_ = std::make_shared<Peer>(weak);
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
  std::uint64_t connection = connection_;
  Scheduler::current().post([weak, connection, text = std::move(text)]() {
    auto self = weak.lock();
    if (!self || !self->open_ || self->connection_ != connection) return;
    if (auto decoded = self->routerSerializer_.decode(text)) {
      auto router = self->router_;
      router->receive(connection, *decoded);
    }
  });
}

void InProcessTransport::deliverToClient(const std::string& text) {
  std::weak_ptr<InProcessTransport> weak = weak_from_this();
  std::uint64_t connection = connection_;
  Scheduler::current().post([weak, connection, text]() {
    auto self = weak.lock();
    if (!self || !self->open_ || self->connection_ != connection) return;
    if (self->tap_) self->tap_(false, text);
    auto decoded = self->serializer().decode(text);
    if (decoded && self->events_.onMessage) self->events_.onMessage(*decoded);
  });
}

void InProcessTransport::closedByRouter(std::optional<int> code) {
  if (!open_) return;
  open_ = false;
  if (events_.onClosed) events_.onClosed(code);
}

void InProcessTransport::close(int code, const std::string& /*reason*/) {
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
  router_->detach(connection_);
  std::weak_ptr<InProcessTransport> weak = weak_from_this();
  Scheduler::current().post([weak, code]() {
    auto self = weak.lock();
    if (self && self->events_.onClosed) self->events_.onClosed(code);
  });
}

}  // namespace mensalo::wamp

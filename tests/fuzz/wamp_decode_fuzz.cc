// Arbitrary peer texts into the WAMP serializer and on into both ends of the protocol, as a router
// or a client on the other side of a socket would send them: one message per line. A rejected or
// refused text is fine; a crash, hang or leak is not.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "mensalo/async/virtual_clock.h"
#include "mensalo/wamp/client.h"
#include "mensalo/wamp/local_router.h"
#include "mensalo/wamp/messages.h"
#include "mensalo/wamp/serializer.h"

namespace {

using namespace mensalo;
using namespace mensalo::wamp;

// The client's transport; the fuzz input plays the router behind it.
class InputTransport final : public Transport {
 public:
  InputTransport() : Transport(nullptr) {}
  void open(TransportEvents events, int) override {
    events_ = std::move(events);
    open_ = true;
    events_.onOpen();
  }
  void send(const Json& message) override { serializer().encode(message); }
  void close(int code, const std::string&) override {
    if (!open_) return;
    open_ = false;
    events_.onClosed(code, "");
  }
  void refuse(const std::string& fault) override {
    if (!open_) return;
    open_ = false;
    // From the loop, as the real transports report it.
    Scheduler::current().post([this, fault] { events_.onClosed(kCloseProtocolError, fault); });
  }
  bool isOpen() const override { return open_; }

  // What the client's transport does with one text of the peer.
  void receive(std::string_view text) {
    if (!open_) return;
    auto decoded = serializer().read(text);
    if (!decoded.refusal.empty()) {
      refuse(decoded.refusal);
    } else if (decoded.message) {
      serializer().encode(*decoded.message);
      events_.onMessage(*decoded.message);
    }
  }

 private:
  TransportEvents events_;
  bool open_ = false;
};

class SilentPeer final : public RouterPeer {
 public:
  void deliver(const Json& message) override { JsonSerializer().encode(message); }
  void drop(std::optional<int>) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static VirtualClock* clock = new VirtualClock();
  std::string_view input(reinterpret_cast<const char*>(data), size);

  // The router side, as the simulator serves a connection.
  auto router = std::make_shared<LocalRouter>("mensalo");
  router->addPrincipal({"4711", "secret", "user", "", 1000, 32});
  router->registerProcedure("mensalo.echo", [](const LocalRouter::CallContext& c, auto reply) {
    reply->progress(c.args, c.kwargs);
    reply->result(c.args, c.kwargs);
  });
  router->registerProcedure("mensalo.typed", [](const LocalRouter::CallContext& c, auto reply) {
    reply->result(Json::array({c.kwargs.value("version", "")}));
  });
  auto routerPeer = std::make_shared<SilentPeer>();
  std::uint64_t connection = router->attach(routerPeer);
  JsonSerializer routerSerializer;

  // The client side, without WAMP-CRA: a WELCOME opens the session, and then a call, a
  // progressive call and a subscription (requests 1 to 3) wait for the input's replies.
  auto transport = std::make_shared<InputTransport>();
  Client client(ClientConfig{"4711", "mensalo", nullptr, transport});
  std::shared_ptr<Session> session;
  Future<std::shared_ptr<TopicSubscription>> topic;
  Subscription progressive;
  Subscription events;
  Subscription sessions =
      client.connect({}).listen([&](const std::shared_ptr<Session>& s) { session = s; });
  clock->drain();
  bool started = false;

  while (!input.empty()) {
    auto end = input.find('\n');
    std::string_view line = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);

    auto decoded = routerSerializer.read(line);
    if (!decoded.refusal.empty()) {
      router->refuse(connection, decoded.refusal);
    } else if (decoded.message) {
      router->receive(connection, *decoded.message);
    }
    transport->receive(line);
    clock->drain();

    if (session && !started) {
      started = true;
      session->call("mensalo.x");
      progressive = session->callProgressive("mensalo.y").listen([](const CallResult&) {});
      topic = session->subscribe("mensalo.z");
      clock->drain();
    }
    if (topic.hasValue() && !events.isActive()) {
      events = topic.value()->events().listen([](const Event&) {});
    }
  }
  events.cancel();
  progressive.cancel();
  if (session) session->close();
  client.disconnect();
  clock->drain();
  return 0;
}

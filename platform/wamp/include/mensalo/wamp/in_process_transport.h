#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "mensalo/wamp/local_router.h"
#include "mensalo/wamp/transport.h"

namespace mensalo::wamp {

// A transport to a LocalRouter in the same process: every message still travels as text through
// both sides' serializers, and every delivery is posted to the current scheduler. It opens no
// network connection and sends no pings.
class InProcessTransport final : public Transport,
                                 public std::enable_shared_from_this<InProcessTransport> {
 public:
  // The credentials of the router that a transport made without one plays: any of these authids
  // signs in with this secret (as the typed password; no key is stored in this mode).
  static constexpr const char* kTestSecret = "unit-test";
  static constexpr const char* kTestSalt = "unit-test-salt";

  explicit InProcessTransport(std::shared_ptr<LocalRouter> router,
                              std::shared_ptr<const JsonSerializer> serializer = nullptr);
  ~InProcessTransport() override;

  // A router on the given realm that signs in every authid with kTestSecret.
  static std::shared_ptr<LocalRouter> testRouter(const std::string& realm,
                                                 const std::string& role = "user");

  void open(TransportEvents events, int pingIntervalMs) override;
  void send(const Json& message) override;
  void close(int code, const std::string& reason) override;
  void refuse(const std::string& fault) override;
  bool isOpen() const override { return open_; }

  // Sees every text that crosses, outgoing (client to router) or not.
  void setWireTap(std::function<void(bool outgoing, const std::string& text)> tap) {
    tap_ = std::move(tap);
  }
  const std::shared_ptr<LocalRouter>& router() const { return router_; }

 private:
  class Peer;
  void closedByRouter(std::optional<int> code);
  void deliverToClient(const std::string& text);

  std::shared_ptr<LocalRouter> router_;
  JsonSerializer routerSerializer_;
  TransportEvents events_;
  std::shared_ptr<Peer> peer_;
  std::uint64_t connection_ = 0;
  bool open_ = false;
  bool opening_ = false;
  std::function<void(bool, const std::string&)> tap_;
};

}  // namespace mensalo::wamp

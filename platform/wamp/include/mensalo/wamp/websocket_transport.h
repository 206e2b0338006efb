#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "mensalo/async/scheduler.h"
#include "mensalo/wamp/messages.h"
#include "mensalo/wamp/transport.h"

typedef struct _SoupSession SoupSession;
typedef struct _SoupWebsocketConnection SoupWebsocketConnection;
typedef struct _GCancellable GCancellable;
typedef struct _GError GError;

namespace mensalo::wamp {

// A WebSocket client transport on libsoup with the subprotocol "wamp.2.json".
//
// Incoming messages are bounded: a frame larger than kMaxIncomingBytes, or a text the serializer
// refuses (nested deeper than it allows, not JSON, not a WAMP message of a known form), ends the
// connection as a loss whose fault names the cause.
//
// Keep-alive: libsoup pings in whole seconds (two thirds of the ping interval, at least 1 s) and
// has no pong time-out, so a watchdog on the pong signal treats a ping that stays unanswered for
// one ping interval as a lost connection: it reports a close with 1001 and closes the socket.
class WebSocketTransport final : public Transport,
                                 public std::enable_shared_from_this<WebSocketTransport> {
 public:
  // Largest incoming frame, the same as the router's end takes.
  static constexpr std::size_t kMaxIncomingBytes = kMaxIncomingMessageBytes;

  WebSocketTransport(std::string url, std::shared_ptr<const JsonSerializer> serializer = nullptr);
  ~WebSocketTransport() override;

  void open(TransportEvents events, int pingIntervalMs) override;
  void send(const Json& message) override;
  void close(int code, const std::string& reason) override;
  void refuse(const std::string& fault) override;
  bool isOpen() const override {
    return connection_ != nullptr && !closed_ && !lossReported_ && !localCloseCode_;
  }

  const std::string& url() const { return url_; }
  // Pongs received so far.
  std::size_t pongCount() const { return pongs_; }
  // Seconds between libsoup's pings for a ping interval (0 for none).
  static unsigned keepAliveSeconds(int pingIntervalMs);
  // Milliseconds without a pong after which the connection counts as lost.
  static int watchdogMs(int pingIntervalMs);

 private:
  struct Signals;
  void connected(SoupWebsocketConnection* connection);
  void failed(const std::string& reason);
  void received(std::string_view text);
  void closedByPeer();
  void pong();
  void watchdogFired();
  void socketError(const GError* error);
  // Reports the loss at once with fault and closes the socket with code.
  void lose(int code, const std::string& fault);
  void post(std::function<void(WebSocketTransport&)> fn);
  void detachConnection();

  std::string url_;
  TransportEvents events_;
  int pingIntervalMs_ = 0;
  SoupSession* session_ = nullptr;
  GCancellable* cancellable_ = nullptr;
  SoupWebsocketConnection* connection_ = nullptr;
  bool closed_ = false;
  bool lossReported_ = false;
  bool abandoned_ = false;
  std::optional<int> localCloseCode_;
  Timer watchdog_;
  std::size_t pongs_ = 0;
};

}  // namespace mensalo::wamp

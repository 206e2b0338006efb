/*
 * Carries WAMP messages as text over a client WebSocket: it opens the socket, decodes what
 * arrives, encodes what is sent and gives up on a peer that stops answering pings. libsoup's
 * callbacks enter through static handlers, and the resulting events are posted to the scheduler
 * instead of being raised inside the callback. Two flags keep an ending from being reported twice:
 * closed_ is set when the opening has failed or the socket has closed, lossReported_ when a loss
 * was announced ahead of the socket's own closing.
 */
#include "mensalo/wamp/websocket_transport.h"

#include <libsoup/soup.h>

#include "mensalo/wamp/messages.h"
#include "websocket_bounds.h"

namespace mensalo::wamp {

namespace {

struct ConnectBox {
  std::weak_ptr<WebSocketTransport> owner;
};

}  // namespace

// The socket's handlers get the transport as a bare pointer, which holds because the destructor
// disconnects them. The opening callback can come after the transport is gone, so it gets a box
// with a weak reference instead.
struct WebSocketTransport::Signals {
  static void onMessage(SoupWebsocketConnection*, gint type, GBytes* message, gpointer data) {
    if (type != SOUP_WEBSOCKET_DATA_TEXT) return;
    gsize size = 0;
    auto* bytes = static_cast<const char*>(g_bytes_get_data(message, &size));
    static_cast<WebSocketTransport*>(data)->received(
        std::string_view(bytes == nullptr ? "" : bytes, size));
  }
  static void onClosed(SoupWebsocketConnection*, gpointer data) {
    static_cast<WebSocketTransport*>(data)->closedByPeer();
  }
  static void onError(SoupWebsocketConnection*, GError* error, gpointer data) {
    static_cast<WebSocketTransport*>(data)->socketError(error);
  }
  static void onPong(SoupWebsocketConnection*, GBytes*, gpointer data) {
    static_cast<WebSocketTransport*>(data)->pong();
  }
  static void onConnected(GObject* source, GAsyncResult* result, gpointer data) {
    auto* box = static_cast<ConnectBox*>(data);
    GError* error = nullptr;
    SoupWebsocketConnection* connection =
        soup_session_websocket_connect_finish(SOUP_SESSION(source), result, &error);
    auto owner = box->owner.lock();
    // GIO completes the connect once, whether it succeeded, failed or was cancelled, so the box is
    // freed here for all outcomes.
    delete box;
    if (!owner) {
      // The finish call hands over a reference, and with no transport left to take it, it is
      // released here.
      if (connection != nullptr) g_object_unref(connection);
      if (error != nullptr) g_error_free(error);
      return;
    }
    try {
      if (connection == nullptr) {
        std::string reason = error != nullptr ? error->message : "unknown error";
        owner->failed(reason);
      } else {
        owner->connected(connection);
      }
    } catch (...) {
    }
    if (error != nullptr) g_error_free(error);
  }
};

WebSocketTransport::WebSocketTransport(std::string url,
                                       std::shared_ptr<const JsonSerializer> serializer)
    : Transport(std::move(serializer)), url_(std::move(url)) {}

WebSocketTransport::~WebSocketTransport() {
  if (cancellable_ != nullptr) {
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
  }
  if (connection_ != nullptr) {
    auto* connection = connection_;
    // Handlers go first: closing could otherwise raise a signal on an object that is being
    // destroyed.
    detachConnection();
    if (soup_websocket_connection_get_state(connection) == SOUP_WEBSOCKET_STATE_OPEN) {
      soup_websocket_connection_close(connection, 1000, nullptr);
    }
    g_object_unref(connection);
  }
  if (session_ != nullptr) g_object_unref(session_);
}

// Time between pings: two thirds of the interval in whole seconds, but at least one, as libsoup
// counts in seconds. 10000 ms gives 6666, so 6 seconds; 1000 ms gives 666, so 1. Zero or less
// turns pings off.
unsigned WebSocketTransport::keepAliveSeconds(int pingIntervalMs) {
  if (pingIntervalMs <= 0) return 0;
  int every = pingIntervalMs * 2 / 3;
  return every < 1000 ? 1u : static_cast<unsigned>(every / 1000);
}

// Silence allowed before the peer counts as lost: one ping period plus the full interval for the
// answer. For 10000 ms that is 6000 + 10000 = 16000 ms.
int WebSocketTransport::watchdogMs(int pingIntervalMs) {
  if (pingIntervalMs <= 0) return 0;
  return static_cast<int>(keepAliveSeconds(pingIntervalMs)) * 1000 + pingIntervalMs;
}

// Runs fn later from the scheduler. The weak reference lets the transport go while a call is
// queued, and the call then does nothing; while fn runs, self keeps the transport alive.
void WebSocketTransport::post(std::function<void(WebSocketTransport&)> fn) {
  std::weak_ptr<WebSocketTransport> weak = weak_from_this();
  Scheduler::current().post([weak, fn = std::move(fn)]() {
    if (auto self = weak.lock()) {
      try {
        fn(*self);
      } catch (...) {
      }
    }
  });
}

void WebSocketTransport::open(TransportEvents events, int pingIntervalMs) {
  events_ = std::move(events);
  pingIntervalMs_ = pingIntervalMs;
  if (session_ == nullptr) session_ = soup_session_new();
  SoupMessage* message = soup_message_new(SOUP_METHOD_GET, url_.c_str());
  // libsoup returns null for an address it cannot parse. The failure is posted like any other, so
  // onOpenFailed does not run inside open().
  if (message == nullptr) {
    failed("invalid address " + url_);
    return;
  }
  cancellable_ = g_cancellable_new();
  // Asks for WAMP with JSON encoding, the form the serializer reads and writes; the null ends the
  // list.
  const char* protocols[] = {"wamp.2.json", nullptr};
  soup_session_websocket_connect_async(session_, message, nullptr, const_cast<char**>(protocols),
                                       G_PRIORITY_DEFAULT, cancellable_, &Signals::onConnected,
                                       new ConnectBox{weak_from_this()});
  g_object_unref(message);
}

void WebSocketTransport::failed(const std::string& reason) {
  closed_ = true;
  post([reason](WebSocketTransport& self) {
    if (self.events_.onOpenFailed) self.events_.onOpenFailed(reason);
  });
}

// Takes over the caller's reference to the connection. The destructor releases it, or this method
// does when the opening was given up.
void WebSocketTransport::connected(SoupWebsocketConnection* connection) {
  if (closed_ || abandoned_) {
    // Closed while the handshake was under way: the opening fails.
    g_object_unref(connection);
    if (!closed_) failed("closed while opening");
    return;
  }
  connection_ = connection;
  detail::boundIncomingMessages(connection_, kMaxIncomingBytes);
  g_signal_connect(connection_, "message", G_CALLBACK(&Signals::onMessage), this);
  g_signal_connect(connection_, "closed", G_CALLBACK(&Signals::onClosed), this);
  g_signal_connect(connection_, "error", G_CALLBACK(&Signals::onError), this);
  g_signal_connect(connection_, "pong", G_CALLBACK(&Signals::onPong), this);
  if (pingIntervalMs_ > 0) {
    soup_websocket_connection_set_keepalive_interval(connection_,
                                                     keepAliveSeconds(pingIntervalMs_));
    std::weak_ptr<WebSocketTransport> weak = weak_from_this();
    // Started here and not at the first pong, so that a peer that never answers is noticed too.
    watchdog_.start(watchdogMs(pingIntervalMs_), [weak]() {
      if (auto self = weak.lock()) self->watchdogFired();
    });
  }
  post([](WebSocketTransport& self) {
    if (self.events_.onOpen) self.events_.onOpen();
  });
}

void WebSocketTransport::pong() {
  ++pongs_;
  if (closed_ || pingIntervalMs_ <= 0) return;
  std::weak_ptr<WebSocketTransport> weak = weak_from_this();
  watchdog_.start(watchdogMs(pingIntervalMs_), [weak]() {
    if (auto self = weak.lock()) self->watchdogFired();
  });
}

void WebSocketTransport::watchdogFired() {
  // The peer has gone silent: report the loss now instead of waiting for a close handshake that
  // will not come.
  lose(1001, "");
}

// Reports the loss at once, without waiting for the socket's "closed" signal. An empty fault
// stands for a peer that went silent; the other callers pass a text.
void WebSocketTransport::lose(int code, const std::string& fault) {
  watchdog_.cancel();
  if (closed_ || connection_ == nullptr || lossReported_) return;
  // Set before the close, so that a "closed" signal that follows does not report the ending again.
  lossReported_ = true;
  if (soup_websocket_connection_get_state(connection_) == SOUP_WEBSOCKET_STATE_OPEN) {
    soup_websocket_connection_close(connection_, static_cast<gushort>(code),
                                    code == 1001 ? "ping timeout" : "protocol violation");
  }
  post([code, fault](WebSocketTransport& self) {
    if (self.events_.onClosed) self.events_.onClosed(code, fault);
  });
}

void WebSocketTransport::socketError(const GError* error) {
  // libsoup refuses a frame over the bound and closes the socket itself; its "closed" would
  // only say that the connection went.
  if (detail::isTooBig(error)) {
    lose(kCloseTooBig, "The server sent a message larger than " +
                           std::to_string(kMaxIncomingBytes / (1024 * 1024)) + " MiB.");
  }
}

void WebSocketTransport::received(std::string_view text) {
  if (closed_ || lossReported_) return;
  auto decoded = serializer().read(text);
  if (!decoded.refusal.empty()) {
    refuse("The server sent a message " + decoded.refusal + ".");
    return;
  }
  if (!decoded.message) return;  // a type code beyond those WAMP has: ignored
  // The message is moved into the queued call because the text is only borrowed from libsoup. The
  // flag is tested again when the call runs: a message still queued when a loss is reported is
  // dropped.
  post([message = std::move(*decoded.message)](WebSocketTransport& self) {
    if (!self.lossReported_ && self.events_.onMessage) self.events_.onMessage(message);
  });
}

void WebSocketTransport::refuse(const std::string& fault) {
  if (closed_ || connection_ == nullptr || lossReported_) return;
  logProtocolViolation(fault);
  // The abort message has to go out before lose() closes the socket, since nothing can be sent
  // after that.
  if (soup_websocket_connection_get_state(connection_) == SOUP_WEBSOCKET_STATE_OPEN) {
    soup_websocket_connection_send_text(
        connection_, serializer().encode(protocolViolationMessage(fault)).c_str());
  }
  lose(kCloseProtocolError, fault);
}

// Also runs when this side began the close. The code given to close() then wins over the peer's;
// otherwise the peer's is reported, or none if it is 0.
void WebSocketTransport::closedByPeer() {
  watchdog_.cancel();
  if (closed_) return;
  closed_ = true;
  if (lossReported_) return;
  std::optional<int> code = localCloseCode_;
  if (!code) {
    int peerCode = soup_websocket_connection_get_close_code(connection_);
    if (peerCode != 0) code = peerCode;
  }
  post([code](WebSocketTransport& self) {
    if (self.events_.onClosed) self.events_.onClosed(code, "");
  });
}

void WebSocketTransport::detachConnection() {
  g_signal_handlers_disconnect_by_data(connection_, this);
}

void WebSocketTransport::send(const Json& message) {
  if (!isOpen()) return;
  std::string text = serializer().encode(message);
  soup_websocket_connection_send_text(connection_, text.c_str());
}

void WebSocketTransport::close(int code, const std::string& reason) {
  watchdog_.cancel();
  // If the connect succeeds before the cancellation takes hold, connected() sees abandoned_ and
  // fails the opening itself.
  if (connection_ == nullptr) {
    // Still opening: stop it; the opening then fails.
    abandoned_ = true;
    if (!closed_ && cancellable_ != nullptr) g_cancellable_cancel(cancellable_);
    return;
  }
  if (closed_ || localCloseCode_ || lossReported_) return;
  // Only the first close counts, and its code is kept for closedByPeer(), which reports the end
  // when the socket has closed.
  localCloseCode_ = code;
  if (soup_websocket_connection_get_state(connection_) == SOUP_WEBSOCKET_STATE_OPEN) {
    soup_websocket_connection_close(connection_, static_cast<gushort>(code),
                                    reason.empty() ? nullptr : reason.c_str());
  }
}

}  // namespace mensalo::wamp

/*
 * Opens a WebSocket with libsoup and records what arrives, leaving the caller to send on the raw
 * socket. The constructor only starts the connect; as the GLib loop runs, either socket is set or
 * closed becomes true, so callers wait for one of the two.
 */
#pragma once

#include <libsoup/soup.h>

#include <string>
#include <vector>

// A WebSocket client of its own, speaking "wamp.2.json" to a router: it sends what no WAMP client
// of ours would and keeps every text it hears.
struct RawWebSocketClient {
  SoupSession* http = soup_session_new();
  SoupWebsocketConnection* socket = nullptr;
  std::vector<std::string> heard;
  bool closed = false;

  explicit RawWebSocketClient(const std::string& url) {
    SoupMessage* msg = soup_message_new("GET", url.c_str());
    const char* protocols[] = {"wamp.2.json", nullptr};
    soup_session_websocket_connect_async(
        http, msg, nullptr, const_cast<char**>(protocols), G_PRIORITY_DEFAULT, nullptr,
        [](GObject* s, GAsyncResult* r, gpointer d) {
          auto* self = static_cast<RawWebSocketClient*>(d);
          self->socket = soup_session_websocket_connect_finish(SOUP_SESSION(s), r, nullptr);
          if (self->socket == nullptr) {
            // A failed handshake counts as closed, so that a wait for socket or closed ends here
            // too.
            self->closed = true;
            return;
          }
          g_signal_connect(self->socket, "message",
                           G_CALLBACK(+[](SoupWebsocketConnection*, gint, GBytes* m, gpointer d) {
                             // The text is taken by its length, not up to a terminator.
                             gsize n = 0;
                             auto* p = static_cast<const char*>(g_bytes_get_data(m, &n));
                             static_cast<RawWebSocketClient*>(d)->heard.emplace_back(p, n);
                           }),
                           self);
          g_signal_connect(self->socket, "closed",
                           G_CALLBACK(+[](SoupWebsocketConnection*, gpointer d) {
                             static_cast<RawWebSocketClient*>(d)->closed = true;
                           }),
                           self);
        },
        this);
    g_object_unref(msg);
  }
  // The callbacks hold this object's address, and a copy would release the same references twice.
  RawWebSocketClient(const RawWebSocketClient&) = delete;
  RawWebSocketClient& operator=(const RawWebSocketClient&) = delete;
  ~RawWebSocketClient() {
    if (socket != nullptr) {
      // The socket may outlive this object if libsoup still holds it, so the handlers must go
      // before their data does.
      g_signal_handlers_disconnect_by_data(socket, this);
      g_object_unref(socket);
    }
    g_object_unref(http);
  }
};

#pragma once

#include <libsoup/soup.h>

#include <cstddef>

namespace mensalo::wamp::detail {

// Bounds what a peer may make this side hold of one incoming message, on either end of a
// WebSocket. libsoup's own default (128 KiB) is far below the largest real message.
inline void boundIncomingMessages(SoupWebsocketConnection* connection, std::size_t maxBytes) {
  soup_websocket_connection_set_max_incoming_payload_size(connection, maxBytes);
  // libsoup 3.2 bounds single frames only; later versions also bound a message assembled from
  // fragments, which is set when the running library knows it.
  if (g_object_class_find_property(G_OBJECT_GET_CLASS(connection), "max-total-message-size")) {
    g_object_set(connection, "max-total-message-size", static_cast<guint64>(maxBytes), nullptr);
  }
}

// Whether an error of the connection's "error" signal is libsoup refusing a message over the
// bound; libsoup then drops the socket itself, and only a close frame sent at once tells the peer.
inline bool isTooBig(const GError* error) {
  return error != nullptr && error->domain == SOUP_WEBSOCKET_ERROR &&
         error->code == SOUP_WEBSOCKET_CLOSE_TOO_BIG;
}

}  // namespace mensalo::wamp::detail

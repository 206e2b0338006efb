/*
 * Serves a local router to WebSocket clients, with one link for each connection. Text frames are
 * decoded and handed to the router under the link's id, and the router's messages are encoded and
 * sent back. Starting a link attaches it to the router, and the socket's "closed" signal detaches
 * it again. Once the router has gone, incoming messages are dropped.
 */
#include "mensalo/wamp/websocket_router_link.h"

#include <libsoup/soup.h>

#include "mensalo/wamp/messages.h"
#include "mensalo/wamp/serializer.h"
#include "websocket_bounds.h"

namespace mensalo::wamp {

namespace {

// One server-side connection; kept alive by the router's table and by the signal handlers until
// the socket has closed (so that a close handshake this side began can end). It holds its router
// weakly: the router's own table holds the link, and a router that goes drops its connections.
class Link final : public RouterPeer, public std::enable_shared_from_this<Link> {
 public:
  Link(const std::shared_ptr<LocalRouter>& router, SoupWebsocketConnection* connection)
      : router_(router), connection_(SOUP_WEBSOCKET_CONNECTION(g_object_ref(connection))) {}
  ~Link() override { g_object_unref(connection_); }

  // Separate from the constructor because shared_from_this() works only once a shared_ptr owns the
  // link. The id is assigned before the handlers are connected, so they do not see the initial 0.
  void start(LocalRouter& router) {
    detail::boundIncomingMessages(connection_, kMaxIncomingMessageBytes);
    id_ = router.attach(shared_from_this());
    auto* box = new std::shared_ptr<Link>(shared_from_this());
    g_signal_connect_data(connection_, "message", G_CALLBACK(&Link::onMessage), box, nullptr,
                          GConnectFlags(0));
    g_signal_connect_data(connection_, "error", G_CALLBACK(&Link::onError), box, nullptr,
                          GConnectFlags(0));
    // All three handlers share one box, and only this one has a destroy function, so the box is
    // deleted once. Its address is also the key by which onClosed disconnects them.
    g_signal_connect_data(
        connection_, "closed", G_CALLBACK(&Link::onClosed), box,
        [](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<Link>*>(data); },
        GConnectFlags(0));
  }

  void deliver(const Json& message) override {
    // libsoup sends only on an open socket; a message for one that is already closing is dropped.
    if (soup_websocket_connection_get_state(connection_) != SOUP_WEBSOCKET_STATE_OPEN) return;
    soup_websocket_connection_send_text(connection_, serializer_.encode(message).c_str());
  }

  void drop(std::optional<int> code) override {
    if (soup_websocket_connection_get_state(connection_) != SOUP_WEBSOCKET_STATE_OPEN) return;
    soup_websocket_connection_close(connection_, static_cast<gushort>(code.value_or(1000)),
                                    nullptr);
  }

 private:
  static void onMessage(SoupWebsocketConnection*, gint type, GBytes* message, gpointer data) {
    if (type != SOUP_WEBSOCKET_DATA_TEXT) return;
    // A copy, not a reference into the box: the router may drop this connection while handling the
    // message, and the link has to outlive the call.
    auto link = *static_cast<std::shared_ptr<Link>*>(data);
    auto router = link->router_.lock();
    if (!router) return;
    // An exception must not unwind through the C frames of GLib that called this handler.
    try {
      gsize size = 0;
      auto* bytes = static_cast<const char*>(g_bytes_get_data(message, &size));
      auto decoded = link->serializer_.read(std::string_view(bytes == nullptr ? "" : bytes, size));
      // Neither a refusal nor a message means a type code outside the range of an int, which is
      // ignored.
      if (!decoded.refusal.empty()) {
        router->refuse(link->id_, "message " + decoded.refusal);
      } else if (decoded.message) {
        router->receive(link->id_, *decoded.message);
      }
    } catch (...) {
    }
  }
  static void onError(SoupWebsocketConnection* connection, GError* error, gpointer data) {
    if (!detail::isTooBig(error)) return;
    auto link = *static_cast<std::shared_ptr<Link>*>(data);
    if (auto router = link->router_.lock()) {
      router->report("closed connection " + std::to_string(link->id_) + ": a message larger than " +
                     std::to_string(kMaxIncomingMessageBytes / (1024 * 1024)) + " MiB");
    }
    if (soup_websocket_connection_get_state(connection) == SOUP_WEBSOCKET_STATE_OPEN) {
      soup_websocket_connection_close(connection, kCloseTooBig, "message too big");
    }
  }
  static void onClosed(SoupWebsocketConnection* connection, gpointer data) {
    // This copy keeps the link alive to the end of the function, although disconnecting the
    // handlers below deletes the box. After that, data must not be used.
    auto link = *static_cast<std::shared_ptr<Link>*>(data);
    if (auto router = link->router_.lock()) router->detach(link->id_);
    // Releases the handlers' reference; the link goes with the last one.
    g_signal_handlers_disconnect_by_data(connection, data);
  }

  std::weak_ptr<LocalRouter> router_;
  SoupWebsocketConnection* connection_;
  JsonSerializer serializer_;
  std::uint64_t id_ = 0;
};

}  // namespace

void serveRouterOnWebSocket(const std::shared_ptr<LocalRouter>& router,
                            SoupWebsocketConnection* connection) {
  auto link = std::make_shared<Link>(router, connection);
  link->start(*router);
}

}  // namespace mensalo::wamp

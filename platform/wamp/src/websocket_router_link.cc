#include "mensalo/wamp/websocket_router_link.h"

#include <libsoup/soup.h>

#include "mensalo/wamp/serializer.h"

namespace mensalo::wamp {

namespace {

// One server-side connection; kept alive by the router's table and by the signal handlers.
class Link final : public RouterPeer, public std::enable_shared_from_this<Link> {
 public:
  Link(std::shared_ptr<LocalRouter> router, SoupWebsocketConnection* connection)
      : router_(std::move(router)),
        connection_(SOUP_WEBSOCKET_CONNECTION(g_object_ref(connection))) {}
  ~Link() override { g_object_unref(connection_); }

  void start() {
    id_ = router_->attach(shared_from_this());
    auto* box = new std::shared_ptr<Link>(shared_from_this());
    g_signal_connect_data(connection_, "message", G_CALLBACK(&Link::onMessage), box, nullptr,
                          GConnectFlags(0));
    g_signal_connect_data(
        connection_, "closed", G_CALLBACK(&Link::onClosed), box,
        [](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<Link>*>(data); },
        GConnectFlags(0));
  }

  void deliver(const Json& message) override {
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
    auto link = *static_cast<std::shared_ptr<Link>*>(data);
    try {
      gsize size = 0;
      auto* bytes = static_cast<const char*>(g_bytes_get_data(message, &size));
      auto decoded = link->serializer_.read(std::string_view(bytes == nullptr ? "" : bytes, size));
      if (decoded.tooDeep) {
        link->router_->refuse(link->id_, "message nested deeper than " +
                                             std::to_string(JsonSerializer::kMaxNesting) +
                                             " levels");
      } else if (decoded.message) {
        link->router_->receive(link->id_, *decoded.message);
      }
    } catch (...) {
    }
  }
  static void onClosed(SoupWebsocketConnection* connection, gpointer data) {
    auto link = *static_cast<std::shared_ptr<Link>*>(data);
    link->router_->detach(link->id_);
    // Releases the handlers' reference; the link goes with the last one.
    g_signal_handlers_disconnect_by_data(connection, data);
  }

  std::shared_ptr<LocalRouter> router_;
  SoupWebsocketConnection* connection_;
  JsonSerializer serializer_;
  std::uint64_t id_ = 0;
};

}  // namespace

void serveRouterOnWebSocket(const std::shared_ptr<LocalRouter>& router,
                            SoupWebsocketConnection* connection) {
  auto link = std::make_shared<Link>(router, connection);
  link->start();
}

}  // namespace mensalo::wamp

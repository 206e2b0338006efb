/*
 * Widens the standard WAMP JSON decoding by one message shape and supplies the WebSocket transport
 * that uses it.
 */
#include "src/config/app_wamp_json_serializer.h"

#include "mensalo/wamp/messages.h"
#include "mensalo/wamp/websocket_transport.h"

namespace mensalo {

std::optional<Json> AppWampJsonSerializer::decodeValue(Json value) const {
  if (isWellFormed(value)) return wamp::JsonSerializer::decodeValue(std::move(value));
  // The size is checked before any element is read. [35, 7, -1] becomes [35, 7], while [35, 0, -1]
  // is rejected.
  if (value.is_array() && value.size() == 3 && value[0] == wamp::kUnsubscribed &&
      value[1].is_number_integer() && value[1].get<std::int64_t>() > 0 &&
      value[2].is_number_integer() && value[2].get<std::int64_t>() == -1) {
    return Json::array({wamp::kUnsubscribed, value[1]});
  }
  return std::nullopt;
}

std::shared_ptr<wamp::Transport> createAppWebSocketTransport(const std::string& url) {
  return std::make_shared<wamp::WebSocketTransport>(url, std::make_shared<AppWampJsonSerializer>());
}

}  // namespace mensalo

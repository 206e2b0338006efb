#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "mensalo/wamp/serializer.h"
#include "mensalo/wamp/transport.h"

namespace mensalo {

// The client's JSON serializer, accepting also the backend's UNSUBSCRIBED form [35, id, -1].
class AppWampJsonSerializer final : public wamp::JsonSerializer {
 protected:
  std::optional<Json> decodeValue(Json value) const override;
};

// A WebSocket transport for url with a new AppWampJsonSerializer; does not open it.
std::shared_ptr<wamp::Transport> createAppWebSocketTransport(const std::string& url);

}  // namespace mensalo

#pragma once

#include <memory>

#include "mensalo/wamp/local_router.h"

typedef struct _SoupWebsocketConnection SoupWebsocketConnection;

namespace mensalo::wamp {

// Serves the router on an accepted server-side WebSocket until it closes. Takes its own
// reference on the connection.
void serveRouterOnWebSocket(const std::shared_ptr<LocalRouter>& router,
                            SoupWebsocketConnection* connection);

}  // namespace mensalo::wamp

#pragma once

#include <memory>
#include <optional>
#include <string>

#include "mensalo/async/broadcast.h"
#include "mensalo/async/future.h"
#include "mensalo/wamp/session.h"
#include "mensalo/wamp/transport.h"
#include "mensalo/wamp/wampcra.h"

namespace mensalo::wamp {

struct ClientConfig {
  std::string authId;
  std::string realm;
  std::shared_ptr<WampCraAuthentication> authentication;
  std::shared_ptr<Transport> transport;
};

struct ConnectOptions {
  // Keep-alive ping interval; none sends no pings.
  std::optional<int> pingIntervalMs;
};

// A WAMP client for one connect attempt; it never reconnects by itself.
//
// The session stream delivers the session after WELCOME. A failed opening, and later the loss of
// the connection, deliver one AbortError (a router's ABORT, or "wamp.error.could_not_connect")
// and then end the stream; GOODBYE during the opening ends it without an error. A normal close
// is not reported there.
class Client {
 public:
  explicit Client(ClientConfig config);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  Stream<std::shared_ptr<Session>> connect(ConnectOptions options = {});
  // Ends the client: closes the session stream and the transport if it is open.
  Future<void> disconnect();

  const std::shared_ptr<Transport>& transport() const;

 private:
  std::shared_ptr<detail::Connection> connection_;
};

}  // namespace mensalo::wamp

#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "mensalo/wamp/json.h"

namespace mensalo::wamp {

// An ERROR reply of the router: its URI, arguments and keyword arguments stay readable.
class WampError : public std::runtime_error {
 public:
  WampError(std::string uri, Json args = Json::array(), Json kwargs = Json::object(),
            Json details = Json::object())
      : std::runtime_error(uri),
        uri_(std::move(uri)),
        args_(std::move(args)),
        kwargs_(std::move(kwargs)),
        details_(std::move(details)) {}

  const std::string& uri() const { return uri_; }
  const Json& args() const { return args_; }
  const Json& kwargs() const { return kwargs_; }
  const Json& details() const { return details_; }
  // A byte payload the ERROR carried as its own single element (then args and kwargs are empty).
  const std::optional<Bytes>& payload() const { return payload_; }
  void setPayload(Bytes payload) { payload_ = std::move(payload); }

 private:
  std::string uri_;
  Json args_;
  Json kwargs_;
  Json details_;
  std::optional<Bytes> payload_;
};

// The end of an opening or of a connection: an ABORT of the router, or one made up by this side
// with the reason "wamp.error.could_not_connect" when the transport failed or was lost.
class AbortError : public std::runtime_error {
 public:
  AbortError(std::string reason, Json details = Json::object())
      : std::runtime_error(reason), reason_(std::move(reason)), details_(std::move(details)) {}

  const std::string& reason() const { return reason_; }
  const Json& details() const { return details_; }
  // The details' "message", or empty text.
  std::string message() const {
    auto it = details_.find("message");
    return it != details_.end() && it->is_string() ? it->get<std::string>() : std::string();
  }

 private:
  std::string reason_;
  Json details_;
};

// A call or subscription that was still waiting when the session's message stream ended.
class ConnectionClosedError : public std::runtime_error {
 public:
  ConnectionClosedError() : std::runtime_error("connection closed") {}
};

}  // namespace mensalo::wamp

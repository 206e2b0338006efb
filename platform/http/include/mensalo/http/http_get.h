#pragma once

#include <optional>
#include <string>

#include "mensalo/async/future.h"

namespace mensalo::http {

// The outcome of one GET: an answer with its status and body, a socket error (with the operating
// system's error code, or -1 when the error carries none), or another failure.
struct Response {
  enum class Kind { answered, socketError, failed };
  Kind kind = Kind::failed;
  int status = 0;
  std::string body;
  int socketErrorCode = -1;
  std::string error;
};

// ETIMEDOUT, reported when the time-out passes first.
inline constexpr int kTimedOutCode = 110;

// One GET with a new HTTP session, no extra headers, the whole body read. After timeoutMs (on
// the current scheduler) the request is abandoned as a socket error 110. Never fails.
Future<Response> get(const std::string& url, int timeoutMs);

}  // namespace mensalo::http

#pragma once

#include <glib.h>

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

// The operating system's error code a failed connection stands for: refused 111, host
// unreachable 113, network unreachable 101, timed out 110. A name that cannot be resolved counts
// as a host that cannot be reached, and a resolver that cannot be asked at all as a network that
// is not there. -1 for every other failure.
int socketErrorCodeOf(GQuark domain, int code);

// One GET with a new HTTP session, no extra headers, the whole body read. After timeoutMs (on
// the current scheduler) the request is abandoned as a socket error 110. Never fails.
Future<Response> get(const std::string& url, int timeoutMs);

}  // namespace mensalo::http

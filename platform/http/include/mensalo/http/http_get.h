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
  // The charset the answer's Content-Type declares, as written; none when it declares none.
  std::optional<std::string> charset;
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

// One GET, no extra headers, the whole body read. All requests of the run share one HTTP session,
// so that a server's connection is kept and used again. After timeoutMs (on the current
// scheduler) the request is abandoned as a socket error 110. Never fails.
Future<Response> get(const std::string& url, int timeoutMs);

// The body as UTF-8 text, read by the charset the answer declares, as Latin-1 when it declares
// none or one that is unknown here; none when the bytes are not text in the declared charset.
std::optional<std::string> bodyText(const Response& response);

}  // namespace mensalo::http

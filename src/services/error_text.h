#pragma once

#include <exception>
#include <optional>
#include <string>

namespace mensalo {

// What kind of failure a caller is looking at, for the text it shows.
enum class FailureKind {
  // The router refused the credentials (one of the authentication URIs).
  wrongCredentials,
  // A sign-in did not reach its outcome in time.
  timeout,
  // The connection could not be opened, was lost while a call waited, or is being restored (the
  // user has no session).
  connectionLost,
  other,
};

// The one place that turns a failed call into the text a user reads. Screens classify failures
// only through it, so none of them needs the protocol's error types.
class ErrorText {
 public:
  ErrorText() = delete;

  // The backend's own "userMessage" keyword argument of a WAMP error reply, as sent, when it is a
  // text that is not blank after trimming; none for anything else.
  static std::optional<std::string> userMessage(const std::exception_ptr& error);
  // userMessage, else the caller's fallback.
  static std::optional<std::string> orFallback(const std::exception_ptr& error,
                                               std::optional<std::string> fallback);
  static FailureKind kind(const std::exception_ptr& error);
  // One of the URIs with which the router refuses a sign-in.
  static bool isWrongCredentialsUri(const std::string& uri);
};

}  // namespace mensalo

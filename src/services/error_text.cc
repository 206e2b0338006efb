/*
 * Sorts a stored exception by rethrowing it and letting the catch clauses match its type, either
 * to read the backend's own message or to choose a FailureKind. What neither path recognises is
 * swallowed and ends as none or other, so the caller's own handling is not interrupted.
 */
#include "src/services/error_text.h"

#include <array>

#include "mensalo/wamp/errors.h"
#include "src/extensions/text.h"
#include "src/services/authentication_service.h"
#include "src/services/no_session_error.h"

namespace mensalo {
namespace {

constexpr const char* kCouldNotConnect = "wamp.error.could_not_connect";

constexpr std::array<const char*, 9> kWrongCredentialsUris = {
    "wamp.error.not_authorized",       "wamp.error.no_such_principal",
    "wamp.error.no_such_realm",        "wamp.error.no_such_role",
    "wamp.error.no_such_topic",        "wamp.error.no_such_session",
    "wamp.error.protocol_violation",   "wamp.error.authentication_failed",
    "wamp.error.authorization_failed",
};

}  // namespace

std::optional<std::string> ErrorText::userMessage(const std::exception_ptr& error) {
  // Rethrowing a null exception_ptr is undefined, so it is turned away before the try block; kind
  // does the same.
  if (!error) return std::nullopt;
  try {
    std::rethrow_exception(error);
  } catch (const wamp::WampError& wampError) {
    const auto& kwargs = wampError.kwargs();
    if (!kwargs.is_object()) return std::nullopt;
    auto it = kwargs.find("userMessage");
    if (it == kwargs.end() || !it->is_string()) return std::nullopt;
    std::string text = it->get<std::string>();
    if (isBlank(text)) return std::nullopt;
    return text;
  } catch (...) {
  }
  return std::nullopt;
}

std::optional<std::string> ErrorText::orFallback(const std::exception_ptr& error,
                                                 std::optional<std::string> fallback) {
  if (auto message = userMessage(error)) return message;
  return fallback;
}

FailureKind ErrorText::kind(const std::exception_ptr& error) {
  if (!error) return FailureKind::other;
  try {
    std::rethrow_exception(error);
  } catch (const wamp::AbortError& abort) {
    if (isWrongCredentialsUri(abort.reason())) return FailureKind::wrongCredentials;
    // An abort with another reason matches neither test, leaves the handler and ends as other at
    // the bottom.
    if (abort.reason() == kCouldNotConnect) return FailureKind::connectionLost;
  } catch (const wamp::WampError& wampError) {
    if (isWrongCredentialsUri(wampError.uri())) return FailureKind::wrongCredentials;
  } catch (const wamp::ConnectionClosedError&) {
    return FailureKind::connectionLost;
  } catch (const NoSessionError&) {
    // The session is gone while the connection is restored.
    return FailureKind::connectionLost;
  } catch (const SignInTimeoutError&) {
    return FailureKind::timeout;
  } catch (...) {
  }
  return FailureKind::other;
}

bool ErrorText::isWrongCredentialsUri(const std::string& uri) {
  // The whole text has to match, case included: "wamp.error.not_authorized.x" is not in the list.
  // Since uri is a std::string, == compares characters and not pointers.
  for (const char* failure : kWrongCredentialsUris) {
    if (uri == failure) return true;
  }
  return false;
}

}  // namespace mensalo

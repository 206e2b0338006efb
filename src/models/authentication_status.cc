/*
 * Turns a sign-in status and its error into one line of text; the error's message is obtained by
 * rethrowing it.
 */
#include "src/models/authentication_status.h"

#include <charconv>
#include <stdexcept>

namespace mensalo {
namespace {

std::string progressText(double progress) {
  char buffer[64];
  // Without a precision this gives the shortest digits that read back as the same number: 0.4
  // gives "0.4", 1 gives "1" and then "1.0".
  auto result = std::to_chars(buffer, buffer + sizeof buffer, progress, std::chars_format::fixed);
  std::string text(buffer, result.ptr);
  // The letters n and i catch "nan" and "inf", which take no ".0".
  if (text.find('.') == std::string::npos && text.find_first_of("ni") == std::string::npos) {
    text += ".0";
  }
  return text;
}

}  // namespace

std::string errorText(const std::exception_ptr& error) {
  // Rethrowing needs a non-null pointer, so this test must come first.
  if (!error) return {};
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown error";
  }
}

std::string AuthenticationStatus::toString() const {
  std::string state;
  switch (loginState) {
    case LoginState::progress:
      state = "progress(" + progressText(progress) + ")";
      break;
    case LoginState::loggedIn:
      state = "logged in";
      break;
    // loggingOut lands here too and reads the same as loggedOut.
    default:
      state = "logged out";
      break;
  }
  std::string text = "{\"loginState\": \"" + state + "\"";
  if (error) text += ", \"error\": " + errorText(error);
  return text + "}";
}

}  // namespace mensalo

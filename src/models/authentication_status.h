#pragma once

#include <exception>
#include <string>

namespace mensalo {

enum class LoginState { progress = 0, loggedIn = 1, loggedOut = 2, loggingOut = 3 };

// One sign-in state of one profile; every change is a new status.
struct AuthenticationStatus {
  LoginState loginState = LoginState::loggedOut;
  // The failure that ended a sign-in or a connection, if any.
  std::exception_ptr error;
  // 0 to 1 while signing in; 0 in every other state.
  double progress = 0;

  AuthenticationStatus() = default;
  explicit AuthenticationStatus(LoginState state, std::exception_ptr error = nullptr,
                                double progress = 0)
      : loginState(state), error(std::move(error)), progress(progress) {}

  // One line, e.g. {"loginState": "progress(0.4)"} or {"loginState": "logged out", "error": ...};
  // the router tells changes apart by it.
  std::string toString() const;
};

// The own text of an error object.
std::string errorText(const std::exception_ptr& error);

}  // namespace mensalo

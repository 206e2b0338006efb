// Sign-out and the change of the connection environment.
#include <algorithm>

#include "mensalo/wamp/session.h"
#include "src/services/authentication_service.h"
#include "src/services/settings_service.h"

namespace mensalo {

namespace {

constexpr std::int64_t kSignInAgainLimitMs = 30000;

// Clears the memory only. The callers also save or replace the settings record, which is what
// removes the key from the storage.
void forgetKey(User& user) {
  user.password.reset();
  user.salt.reset();
  user.rememberMe.reset();
}

// A connected session counts even when the status is absent or says otherwise, so such a profile
// is still closed or signed in again.
bool isSignedInOrSigningIn(const User& user) {
  return (user.authenticationStatus &&
          (user.authenticationStatus->loginState == LoginState::loggedIn ||
           user.authenticationStatus->loginState == LoginState::progress)) ||
         (user.session && user.session->isConnected());
}

}  // namespace

void AuthenticationService::beginTearDown() {
  // Every earlier attempt becomes inert, so the connections closed from here on are no losses.
  shouldStayConnected = false;
  // Stays set after this returns, and the caller clears it once its connections are closed. Until
  // then handleLoss drops losses without a status or a retry, and reconnect gives up.
  isTearingDown = true;
  activeConnectAttempt = 0;
  reconnectTimer.cancel();
  // Has to go together with the timer: a cancelled timer no longer runs reconnect, which would
  // otherwise clear the flag, and scheduleReconnect would then refuse every later request.
  isReconnectScheduled = false;
  dispose();
}

Future<void> AuthenticationService::logout(std::shared_ptr<Settings> settings) {
  beginTearDown();
  if (settings) {
    // The keys of all stored profiles are forgotten, not just that of the current one, though only
    // the current one is disconnected below.
    for (const auto& user : settings->users)
      forgetKey(*user);
  }
  // The failure is carried past the handler because a coroutine cannot await inside a catch block,
  // and the sign-out has to go on regardless.
  std::exception_ptr saveFailure;
  try {
    co_await save(settings);
  } catch (...) {
    saveFailure = std::current_exception();
  }
  if (auto user = currentUser) {
    user->addAuthenticationStatus(AuthenticationStatus(LoginState::loggingOut, nullptr, 0));
    // Repeated for the current user, who need not be in the settings list, or for whom there may
    // be no settings at all.
    forgetKey(*user);
    // Each step is limited, so that a router that never answers cannot keep the user signed in.
    co_await disconnectClient(user);
    user->session.reset();
    user->addAuthenticationStatus(AuthenticationStatus(LoginState::loggedOut));
  }
  currentUser = nullptr;
  isTearingDown = false;
  // The sign-out itself has happened; the caller still learns that the keys are not yet erased
  // from the storage.
  if (saveFailure) std::rethrow_exception(saveFailure);
}

Future<void> AuthenticationService::signOutProfile(std::shared_ptr<User> user) {
  user->addAuthenticationStatus(AuthenticationStatus(LoginState::loggingOut, nullptr, 0));
  // closeConnection rather than disconnectClient, so removing a background profile does not
  // invalidate the connection attempt of the current one.
  co_await closeConnection(user);
  user->addAuthenticationStatus(AuthenticationStatus(LoginState::loggedOut));
}

Future<void> AuthenticationService::removeProfile(std::shared_ptr<User> profile,
                                                  std::shared_ptr<Settings> settings) {
  if (!profile) co_return;
  // Removes by pointer: another User object with the same username would stay in the list.
  if (settings) std::erase(settings->users, profile);
  forgetKey(*profile);
  // Written while the profile signs out; the key must not outlive the profile in the storage.
  Future<void> saved = save(settings);
  // Decided before the waits, because currentUser may be a different profile once they are over.
  const bool wasCurrent = profile == currentUser;
  if (wasCurrent) beginTearDown();
  if (wasCurrent || profile->session || profile->wampClient || isSignedInOrSigningIn(*profile)) {
    co_await signOutProfile(profile);
  }
  if (wasCurrent && currentUser == profile) {
    currentUser = nullptr;
    isTearingDown = false;
  }
  // A failed save is reported here, after the profile has already been signed out.
  co_await saved;
}

Future<void> AuthenticationService::removeAllProfiles(std::shared_ptr<Settings> settings,
                                                      std::shared_ptr<Settings> fresh) {
  // A copy, since the record's own list is cleared below; the current user is added when the list
  // lacks it, so its connection is closed too.
  std::vector<std::shared_ptr<User>> all =
      settings ? settings->users : std::vector<std::shared_ptr<User>>{};
  if (currentUser && std::find(all.begin(), all.end(), currentUser) == all.end()) {
    all.push_back(currentUser);
  }
  beginTearDown();
  // All sign-outs are started before the first is awaited, so their time limits overlap: five
  // unresponsive profiles take about as long as one.
  std::vector<Future<void>> closing;
  for (const auto& user : all) {
    forgetKey(*user);
    closing.push_back(signOutProfile(user));
  }
  for (auto& closed : closing)
    co_await closed;
  currentUser = nullptr;
  isTearingDown = false;
  if (settings) {
    // Whoever still holds the old record holds no profile of it.
    settings->users.clear();
    settings->pushNotificationUsernames.clear();
    settings->lastLoggedInUsername.reset();
  }
  // The parameter hides the member, hence `this->`. The member already points to the fresh record
  // while the replacement is being written.
  this->settings = fresh;
  co_await settingsService_.replaceSettings(fresh, settings);
}

Future<void> AuthenticationService::changeEnvironment(AppMode mode,
                                                      std::shared_ptr<Settings> settings) {
  if (isChangingEnvironment) {
    throw AuthenticationStateError("An environment change is already in progress");
  }
  // Choosing the mode already in use is no change, so nobody is signed out for it.
  if (mode == mode_) co_return;
  auto previous = currentUser;
  std::vector<std::shared_ptr<User>> all =
      settings ? settings->users : std::vector<std::shared_ptr<User>>{};
  if (previous && std::find(all.begin(), all.end(), previous) == all.end()) {
    all.push_back(previous);
  }
  // Collected before the tear-down, which changes the very statuses and sessions this asks about.
  // With A signed in, B signed in and current, and C signed out, the list becomes A, B.
  std::vector<std::shared_ptr<User>> again;
  for (const auto& user : all) {
    if (user != previous && isSignedInOrSigningIn(*user)) again.push_back(user);
  }
  // The previously current profile is signed in last, so that its connection is the watched one.
  if (previous && isSignedInOrSigningIn(*previous)) again.push_back(previous);

  // Set before any connection closes: from now on handleLoss signs out instead of reconnecting,
  // and ensureAuthenticated does nothing.
  isChangingEnvironment = true;
  beginTearDown();

  std::exception_ptr failure;
  std::exception_ptr firstSignInFailure;
  try {
    for (const auto& user : all) {
      user->addAuthenticationStatus(AuthenticationStatus(LoginState::loggingOut));
      co_await disconnectClient(user);
      // These were loaded from the environment being left. Password and salt stay, because
      // signInAgain needs the password.
      user->client.reset();
      user->companyData.reset();
      user->role.reset();
      user->addAuthenticationStatus(AuthenticationStatus(LoginState::loggedOut));
    }
    currentUser = nullptr;
    // Switched after the last old connection has closed and before the first new one is set up, so
    // no connection straddles the two environments.
    setMode(mode);
    co_await save(settings);
    // Has to be cleared before the sign-ins: during a tear-down handleLoss returns without a
    // status, and signInAgain would then sit out its full 30000 ms on a failed connection.
    isTearingDown = false;
    for (const auto& user : again) {
      try {
        co_await signInAgain(user, settings);
      } catch (...) {
        // One profile's failure does not stop the others. Only the first is kept, and it is thrown
        // once everything else is done.
        if (!firstSignInFailure) firstSignInFailure = std::current_exception();
      }
    }
    if (previous) {
      // The profile becomes current again even if its sign-in failed or it was signed out before,
      // so the change of environment does not change the selected profile.
      currentUser = previous;
      bool signedIn = previous->authenticationStatus &&
                      previous->authenticationStatus->loginState == LoginState::loggedIn;
      if (!signedIn) dispose();
      if (settings) settings->lastLoggedInUsername = previous->username;
      onChange_.add(previous);
      onAuthenticatedUser_.add(previous);
    }
    co_await save(settings);
  } catch (...) {
    failure = std::current_exception();
  }
  // Both flags are cleared on success and failure alike, before anything is thrown; otherwise
  // later environment changes would be refused.
  isTearingDown = false;
  isChangingEnvironment = false;
  if (failure) std::rethrow_exception(failure);
  if (firstSignInFailure) std::rethrow_exception(firstSignInFailure);
}

Future<void> AuthenticationService::signInAgain(std::shared_ptr<User> user,
                                                std::shared_ptr<Settings> settings) {
  // The outcome: the first loggedIn, the first loggedOut, or the time-out, whichever comes first.
  Promise<void> outcome;
  // Captured by value, as copies of a promise share one outcome; the listener and the timer both
  // hold one. The first call decides and later ones are ignored.
  auto settle = [outcome](std::exception_ptr error) mutable {
    if (outcome.isCompleted()) return;
    if (error) {
      outcome.setError(error);
    } else {
      outcome.setValue();
    }
  };
  // Listening starts before the setup, so a status added while the connection is being made is not
  // missed.
  Subscription statuses =
      user->onAuthenticationStatusChange().listen([settle](const AuthenticationStatus& s) mutable {
        if (s.loginState == LoginState::loggedIn) {
          settle(nullptr);
        } else if (s.loginState == LoginState::loggedOut) {
          settle(s.error ? s.error
                         : std::make_exception_ptr(AuthenticationStateError(
                               "Could not sign in to the selected environment")));
        }
      });
  Timer limit;
  limit.start(kSignInAgainLimitMs, [settle]() mutable {
    settle(std::make_exception_ptr(SignInTimeoutError("Signing in again timed out")));
  });
  std::exception_ptr failure;
  try {
    if (!isPresent(user->password)) throw AuthenticationStateError("No saved password");
    co_await setupClientConnection(user, tenant_, settings);
    // The setup may already have brought a failure or the time-out; authenticating after that
    // would be pointless, and the await below just delivers the outcome.
    if (!outcome.isCompleted()) co_await authenticate(user, settings, false, false);
    co_await outcome.future();
  } catch (...) {
    failure = std::current_exception();
  }
  // Both are stopped before the clean-up, so the loggedOut status added below does not come back
  // to this listener.
  statuses.cancel();
  limit.cancel();
  if (!failure) co_return;
  co_await disconnectClient(user);
  user->addAuthenticationStatus(AuthenticationStatus(LoginState::loggedOut, failure));
  std::rethrow_exception(failure);
}

}  // namespace mensalo

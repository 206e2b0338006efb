// Connection losses, the reconnect of the current profile and the disconnection of a client.
#include <array>

#include "mensalo/wamp/client.h"
#include "mensalo/wamp/errors.h"
#include "mensalo/wamp/session.h"
#include "src/services/authentication_service.h"
#include "src/services/error_text.h"

namespace mensalo {

namespace {

constexpr const char* kCouldNotConnect = "wamp.error.could_not_connect";
constexpr const char* kCannotAuthenticate = "wamp.error.cannot_authenticate";
constexpr const char* kProtocolViolation = "wamp.error.protocol_violation";
constexpr std::int64_t kReconnectDelayMs = 2000;
constexpr std::int64_t kDisconnectLimitMs = 1000;

// Rethrowing is the way to reach the type behind an exception_ptr. The null check comes first
// because rethrowing a null pointer is undefined. Types not listed here give nullopt.
std::optional<std::string> errorUri(const std::exception_ptr& error) {
  if (!error) return std::nullopt;
  try {
    std::rethrow_exception(error);
  } catch (const wamp::AbortError& e) {
    return e.reason();
  } catch (const wamp::WampError& e) {
    return e.uri();
  } catch (const std::string& text) {
    return text;
  } catch (const char* text) {
    return std::string(text);
  } catch (...) {
  }
  return std::nullopt;
}

// This side refused to answer a challenge (for one without a salt): no retry can succeed.
std::exception_ptr asProtocolError(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const wamp::AbortError& e) {
    // Only the reason is replaced and the details are kept; errors of another type or reason pass
    // through unchanged.
    if (e.reason() == kCannotAuthenticate) {
      return std::make_exception_ptr(wamp::AbortError(kProtocolViolation, e.details()));
    }
  } catch (...) {
  }
  return error;
}

}  // namespace

// A null error gives false, so the plain end of a connection, which onAttemptEnd reports with
// nullptr, is not taken for wrong credentials.
bool AuthenticationService::isAuthenticationFailure(const std::exception_ptr& error) {
  auto uri = errorUri(error);
  return uri && ErrorText::isWrongCredentialsUri(*uri);
}

// Only an AbortError with the could-not-connect reason counts. The same text in a WampError or a
// plain string does not, although errorUri would read it.
bool AuthenticationService::isTransient(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const wamp::AbortError& e) {
    return e.reason() == kCouldNotConnect;
  } catch (...) {
  }
  return false;
}

void AuthenticationService::onAttemptError(const std::shared_ptr<Attempt>& attempt,
                                           std::exception_ptr error) {
  // Reports of a superseded attempt are dropped here, as are those of one that handleLoss has
  // already ended.
  if (!isActive(*attempt) || attempt->ended) return;
  error = asProtocolError(error);
  // Kept for onAttemptEnd: after a transient error the end of the same attempt is ignored, so one
  // failed connect is not handled as two losses.
  lastErrorWasTransient = isTransient(error);
  handleLoss(attempt, error);
}

void AuthenticationService::onAttemptEnd(const std::shared_ptr<Attempt>& attempt) {
  if (!isActive(*attempt) || attempt->ended || lastErrorWasTransient) return;
  handleLoss(attempt, nullptr);
}

void AuthenticationService::handleLoss(const std::shared_ptr<Attempt>& attempt,
                                       std::exception_ptr error) {
  if (attempt->bootstrapping) {
    // The bootstrap's waiting call fails with this loss, and the bootstrap ends the sign-in.
    attempt->lostDuringBootstrap = true;
    // The first loss is kept, since a later one is more likely a consequence than the cause.
    if (!attempt->loss) attempt->loss = error;
    return;
  }
  auto user = attempt->user;
  // Dropped before the tear-down check, so the user does not keep a dead session even when nothing
  // else is done about the loss.
  user->session.reset();
  if (isTearingDown) return;
  auto signOut = [&]() {
    user->addAuthenticationStatus(AuthenticationStatus(LoginState::loggedOut, error, 0));
  };
  // Neither case may lead to a reconnect. Wrong credentials would fail again, and during an
  // environment change signInAgain waits for exactly this loggedOut status and its error.
  if (isChangingEnvironment || isAuthenticationFailure(error)) {
    shouldStayConnected = false;
    dispose();
    signOut();
    return;
  }
  if (isTransient(error) && !attempt->silent && !attempt->completed) {
    // A visible sign-in ends at its first failure, so that its dialog can show why.
    attempt->ended = true;
    shouldStayConnected = false;
    dispose();
    signOut();
    return;
  }
  dispose();
  // What remains are losses worth retrying. No loggedOut status is added here when a reconnect is
  // scheduled; reconnect adds one itself if it has to give up.
  if (shouldStayConnected && settings) {
    scheduleReconnect(user);
    return;
  }
  signOut();
}

void AuthenticationService::scheduleReconnect(std::shared_ptr<User> user) {
  // One reconnect at a time: the flag stays set from here until reconnect clears it, so further
  // losses or calls of ensureAuthenticated do not restart the 2000 ms delay.
  if (isReconnectScheduled) return;
  isReconnectScheduled = true;
  reconnectTimer.cancel();
  // The timer may fire after the service is gone, so the callback tests this token before it
  // touches `this`.
  std::weak_ptr<bool> alive = alive_;
  reconnectTimer.start(kReconnectDelayMs, [this, alive, user]() {
    if (!alive.expired()) unawaited(reconnect(user));
  });
}

// Every way out clears isReconnectScheduled; a path that left it set would make scheduleReconnect
// refuse all later reconnects. The user is compared with currentUser by username, so a fresh User
// object of the same profile still counts.
Future<void> AuthenticationService::reconnect(std::shared_ptr<User> user) {
  auto stillWanted = [&]() {
    return currentUser && currentUser->username == user->username && shouldStayConnected &&
           !isTearingDown;
  };
  if (!currentUser || currentUser->username != user->username) {
    isReconnectScheduled = false;
    co_return;
  }
  if (!settings) {
    user->addAuthenticationStatus(AuthenticationStatus(LoginState::loggedOut));
    isReconnectScheduled = false;
    co_return;
  }
  bool prepared = false;
  try {
    // Without a stored password there is nothing to sign in with: prepared stays false and the
    // profile ends as loggedOut below.
    if (isPresent(user->password)) {
      co_await disconnectClient(user);
      if (stillWanted()) {
        co_await setupClientConnection(user, tenant_, settings);
        // Setup can also return without having made a client, which counts as a failure just like
        // an exception.
        prepared = user->wampClient != nullptr;
      }
    }
  } catch (...) {
    prepared = false;
  }
  // A sign-out or another profile took over while the old client was closed.
  if (!stillWanted()) {
    isReconnectScheduled = false;
    co_return;
  }
  if (!prepared) {
    user->addAuthenticationStatus(AuthenticationStatus(LoginState::loggedOut));
    isReconnectScheduled = false;
    co_return;
  }
  // Cleared before the new attempt can report, so that its failure schedules the next one.
  isReconnectScheduled = false;
  std::exception_ptr failure;
  try {
    co_await authenticate(user, settings, false, true);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) user->addAuthenticationStatus(AuthenticationStatus(LoginState::loggedOut, failure));
}

Future<void> AuthenticationService::disconnectClient(std::shared_ptr<User> user) {
  // Makes the running attempt inert before its connection closes, so the closing is not reported
  // as a loss. closeConnection leaves the attempt alone, which suits profiles other than the
  // current one.
  activeConnectAttempt = 0;
  return closeConnection(std::move(user));
}

Future<void> AuthenticationService::closeConnection(std::shared_ptr<User> user) {
  // Taken out of the user before the first wait: whoever looks at the user meanwhile sees no
  // session, and a second close finds nothing left to do.
  auto session = std::move(user->session);
  auto client = std::move(user->wampClient);
  user->session.reset();
  user->wampClient.reset();
  user->connectSubscription.cancel();
  if (session) co_await closeQuietly(session, kDisconnectLimitMs);
  if (client) {
    // Starts as a completed future, so the wait below returns at once if disconnect() throws
    // instead of returning one.
    Future<void> disconnected = Future<void>::ready();
    try {
      disconnected = client->disconnect();
    } catch (...) {
    }
    // Session and client each get their own limit of 1000 ms, so a silent router holds up the
    // caller for about two seconds at most.
    co_await waitAtMost(disconnected, kDisconnectLimitMs);
  }
}

Future<void> AuthenticationService::ensureAuthenticated() {
  if (isChangingEnvironment || !currentUser || !shouldStayConnected || !settings) {
    return Future<void>::ready();
  }
  const auto& status = currentUser->authenticationStatus;
  // A sign-in in progress is not broken and is left to finish. loggedIn counts as broken only when
  // its session is missing or no longer connected.
  bool broken = !status || status->loginState == LoginState::loggedOut ||
                status->loginState == LoginState::loggingOut ||
                (status->loginState == LoginState::loggedIn &&
                 (!currentUser->session || !currentUser->session->isConnected()));
  // This only starts the delay; the returned future is complete long before the reconnect has run.
  if (broken) scheduleReconnect(currentUser);
  return Future<void>::ready();
}

// Closes nothing: it has ensureAuthenticated look at the connection and schedule a reconnect where
// one is needed.
Future<void> AuthenticationService::triggerForegroundDisconnect() {
  co_await ensureAuthenticated();
}

}  // namespace mensalo

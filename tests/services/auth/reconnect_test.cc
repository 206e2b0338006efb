/*
 * Exercises the repair of lost connections on the virtual clock. When the current profile's
 * connection drops, the service schedules one silent reconnect two seconds later and repeats it
 * while the server cannot be reached. Tests cut connections at the router, use `down` to decide
 * whether the next attempt can open, and count attempts by environment lookups. A repair that
 * succeeds adds no status text. A refused key, a missing key, a failed preparation or a loss
 * during the bootstrap ends the repetition and signs the profile out.
 */
#include <gtest/gtest.h>

#include "tests/services/auth/auth_fixture.h"

namespace mensalo {
namespace {

using testing::AuthFixture;

class ReconnectTest : public AuthFixture {
 protected:
  void loseConnection() {
    router->dropConnections(std::nullopt);
    // Draining delivers the loss without moving time, so the two-second delay starts at this
    // moment.
    clock.drain();
  }
};

TEST_F(ReconnectTest, ServerDownAndBackRepairsSilentlyEveryTwoSeconds) {
  auto user = signedInCustomer();
  // A copy, so that texts added later show up as a difference.
  auto before = statuses[kCustomer];
  down = true;
  loseConnection();
  EXPECT_FALSE(user->session);
  EXPECT_FALSE(service.changeContract);
  EXPECT_TRUE(service.isReconnectScheduled);
  clock.advance(1999);
  // The one lookup so far is the sign-in's: at 1999 ms the reconnect is not yet due, and one
  // millisecond later it is.
  EXPECT_EQ(environmentLookups, 1);
  clock.advance(1);
  EXPECT_EQ(environmentLookups, 2);
  clock.advance(2000);
  EXPECT_EQ(environmentLookups, 3);
  clock.advance(2000);
  EXPECT_EQ(environmentLookups, 4);
  down = false;
  clock.advance(2000);
  // One sign-in and four attempts at 2, 4, 6 and 8 seconds make five. The last succeeds, and ten
  // more seconds add none.
  EXPECT_EQ(environmentLookups, 5);
  clock.advance(10000);
  EXPECT_EQ(environmentLookups, 5);
  EXPECT_EQ(statuses[kCustomer], before);
  ASSERT_TRUE(user->session);
  EXPECT_TRUE(user->session->isConnected());
  // The three attempts that failed never got as far as a call: one comes from the sign-in and one
  // from the repair.
  EXPECT_EQ(callCount("get.caller.client"), 2u);
  EXPECT_TRUE(service.changeContract);
  EXPECT_EQ(user->authenticationStatus->loginState, LoginState::loggedIn);
}

TEST_F(ReconnectTest, AuthenticationFailureOnASilentReconnectEndsTheRepetition) {
  auto user = signedInCustomer();
  // Replaces the router's key for this customer while the client keeps the old one, so the
  // reconnect is refused.
  addCustomer(kCustomer, "Changed-Elsewhere-1", kCustomerSalt);
  loseConnection();
  clock.advance(2000);
  clock.advance(10000);
  // The error is shown first and a plain "loggedOut" follows, so both are taken from the end of
  // the list.
  std::vector<std::string> tail(statuses[kCustomer].end() - 2, statuses[kCustomer].end());
  EXPECT_EQ(tail, (std::vector<std::string>{"loggedOut: wamp.error.not_authorized", "loggedOut"}));
  EXPECT_EQ(environmentLookups, 2);
  EXPECT_FALSE(service.shouldStayConnected);
  EXPECT_FALSE(service.isReconnectScheduled);
}

TEST_F(ReconnectTest, TwoLossesWithinTwoSecondsGiveOneReconnect) {
  signedInCustomer();
  loseConnection();
  clock.advance(1000);
  // Comes halfway through the delay. The scheduled reconnect is neither doubled nor postponed: the
  // lookup happens at 2000 ms, not at 3000.
  service.ensureAuthenticated();
  clock.advance(1000);
  EXPECT_EQ(environmentLookups, 2);
  clock.advance(5000);
  EXPECT_EQ(environmentLookups, 2);
}

TEST_F(ReconnectTest, VisibleSignInEndsAtItsFirstTransientFailure) {
  // Set before the first sign-in, which is not silent. The same failure that a silent reconnect
  // would repeat is therefore shown at once and ends the attempt.
  down = true;
  auto user = profile(kCustomer, kCustomerPassword);
  follow(user);
  signIn(user);
  clock.advance(10000);
  EXPECT_EQ(statuses[kCustomer],
            (std::vector<std::string>{"progress 0", "loggedOut: wamp.error.could_not_connect"}));
  EXPECT_EQ(environmentLookups, 1);
  EXPECT_FALSE(service.shouldStayConnected);
}

TEST_F(ReconnectTest, ALossDuringTheBootstrapOfASilentReconnectSignsOutWithTheError) {
  auto user = signedInCustomer();
  // The reconnect's first bootstrap call is held; the connection drops while it waits.
  std::vector<Reply> held;
  // Registered after the sign-in, so that only the reconnect's bootstrap is held.
  answer("get.caller.client", [&](const Ctx&, Reply r) { held.push_back(r); });
  loseConnection();
  clock.advance(2000);
  ASSERT_EQ(held.size(), 1u);
  // The attempt is silent: while it waits, the user still sees the profile as signed in.
  EXPECT_EQ(statuses[kCustomer].back(), "loggedIn");
  loseConnection();
  clock.advance(10000);
  // The second loss hits an attempt in progress, so it is shown as an error instead of being
  // repaired again.
  EXPECT_EQ(statuses[kCustomer].back(), "loggedOut: connection closed");
  EXPECT_EQ(user->authenticationStatus->loginState, LoginState::loggedOut);
  EXPECT_FALSE(user->session);
  EXPECT_FALSE(service.changeContract);
  EXPECT_FALSE(service.isReconnectScheduled);
  // No repair behind the shown error.
  EXPECT_EQ(environmentLookups, 2);
}

TEST_F(ReconnectTest, ReconnectWithoutStoredKeySignsTheProfileOut) {
  auto user = signedInCustomer();
  user->password = "";
  loseConnection();
  clock.advance(2000);
  EXPECT_EQ(statuses[kCustomer].back(), "loggedOut");
  // The missing key is noticed before the environment is looked up, so the count stays at the
  // sign-in's one.
  EXPECT_EQ(environmentLookups, 1);
  EXPECT_FALSE(service.isReconnectScheduled);
}

TEST_F(ReconnectTest, FailedPreparationSignsOutAndNothingEscapes) {
  auto user = signedInCustomer();
  // Replaces the fixture's lookup with one that throws while the reconnect is being prepared. An
  // exception leaving the service's timer work would come out of the clock's advance below.
  service.environmentLookup = [](Tenant, AppMode) -> Environment {
    throw std::runtime_error("no environment");
  };
  loseConnection();
  clock.advance(2000);
  EXPECT_EQ(statuses[kCustomer].back(), "loggedOut");
  EXPECT_FALSE(service.isReconnectScheduled);
}

TEST_F(ReconnectTest, EnsureAuthenticatedRepairsOnlyWhatIsBroken) {
  auto user = signedInCustomer();
  // Connected: nothing to do, and the foreground hook closes nothing.
  await(service.triggerForegroundDisconnect());
  EXPECT_FALSE(service.isReconnectScheduled);
  EXPECT_EQ(router->sessionCount(), 1u);
  EXPECT_TRUE(user->session->isConnected());

  // In progress: left alone.
  user->authenticationStatus = AuthenticationStatus(LoginState::progress);
  service.ensureAuthenticated();
  EXPECT_FALSE(service.isReconnectScheduled);

  // Signed in, but the socket closed normally: repaired.
  user->authenticationStatus = AuthenticationStatus(LoginState::loggedIn);
  router->goodbyeAll("wamp.close.system_shutdown");
  clock.drain();
  EXPECT_FALSE(user->session->isConnected());
  // A normal close by the router schedules nothing by itself, unlike a dropped connection. The
  // session object stays in place, just not connected, until ensureAuthenticated notices it.
  EXPECT_FALSE(service.isReconnectScheduled);
  service.ensureAuthenticated();
  EXPECT_TRUE(service.isReconnectScheduled);
  clock.advance(2000);
  EXPECT_TRUE(user->session && user->session->isConnected());
}

TEST_F(ReconnectTest, ProfileThatIsNoLongerCurrentIsNotWatched) {
  // The second sign-in takes over as the current profile, so the loss of this one's connection
  // leads to no repair and no new status.
  auto first = signedInCustomer();
  auto second = signedInCustomer(kSecond, "Second-Pass-2");
  auto firstStatuses = statuses[kCustomer];
  router->dropConnections(std::nullopt);
  clock.drain();
  clock.advance(2000);
  EXPECT_EQ(statuses[kCustomer], firstStatuses);
  // Only the current profile is reconnected.
  EXPECT_EQ(environmentLookups, 3);
  EXPECT_TRUE(second->session && second->session->isConnected());
}

TEST_F(ReconnectTest, DisconnectClientNeverWaitsLongerThanItsLimits) {
  auto user = signedInCustomer();
  router->setIgnoreGoodbye(true);
  auto done = service.disconnectClient(user);
  clock.drain();
  // Without an answer to the goodbye the call is still pending after the drain. One second later
  // it gives up, clears the session and the client, and the connection is closed.
  EXPECT_FALSE(done.isReady());
  clock.advance(1000);
  clock.drain();
  EXPECT_TRUE(done.isReady());
  EXPECT_FALSE(user->session);
  EXPECT_FALSE(user->wampClient);
  EXPECT_EQ(router->connectionCount(), 0u);
  EXPECT_EQ(service.activeConnectAttempt, 0);
}

TEST(AuthenticationErrors, Classification) {
  // Wraps the reason as an exception_ptr, the form in which the classifiers receive an error.
  auto abort = [](const char* reason) { return std::make_exception_ptr(wamp::AbortError(reason)); };
  EXPECT_TRUE(AuthenticationService::isTransient(abort("wamp.error.could_not_connect")));
  EXPECT_FALSE(AuthenticationService::isTransient(abort("wamp.error.not_authorized")));
  // A null pointer, meaning no error, belongs to neither class.
  EXPECT_FALSE(AuthenticationService::isTransient(nullptr));
  for (const char* uri :
       {"wamp.error.not_authorized", "wamp.error.no_such_principal", "wamp.error.no_such_realm",
        "wamp.error.no_such_role", "wamp.error.no_such_topic", "wamp.error.no_such_session",
        "wamp.error.protocol_violation", "wamp.error.authentication_failed",
        "wamp.error.authorization_failed"}) {
    // Each of these URIs must be recognised in three forms: as an AbortError, as a WampError and
    // as a thrown std::string.
    EXPECT_TRUE(AuthenticationService::isAuthenticationFailure(abort(uri))) << uri;
    EXPECT_TRUE(AuthenticationService::isAuthenticationFailure(
        std::make_exception_ptr(wamp::WampError(uri))))
        << uri;
    EXPECT_TRUE(
        AuthenticationService::isAuthenticationFailure(std::make_exception_ptr(std::string(uri))))
        << uri;
  }
  EXPECT_FALSE(
      AuthenticationService::isAuthenticationFailure(abort("wamp.error.could_not_connect")));
  // The text alone is not enough: the same URI inside a runtime_error is not taken for an
  // authentication failure.
  EXPECT_FALSE(AuthenticationService::isAuthenticationFailure(
      std::make_exception_ptr(std::runtime_error("wamp.error.not_authorized"))));
  EXPECT_FALSE(AuthenticationService::isAuthenticationFailure(nullptr));
}

}  // namespace
}  // namespace mensalo

/*
 * Covers operations that touch several profiles: signing out, changing the environment and
 * removing profiles. The customer signed in last is the current one, and those signed in earlier
 * keep their own router sessions. Signing out clears the keys of the whole record but closes just
 * the current connection, while an environment change signs everyone with a key out and in again,
 * the current profile last. Tests await the operation and then compare status texts, the router's
 * session count and the saved JSON. Where a return must be ruled out, they let ten more seconds
 * pass.
 */
#include <gtest/gtest.h>

#include "tests/services/auth/auth_fixture.h"

namespace mensalo {
namespace {

using testing::AuthFixture;

class ProfilesTest : public AuthFixture {};

TEST_F(ProfilesTest, SignOutForgetsEveryKeyAndKeepsOtherConnections) {
  auto second = signedInCustomer(kSecond, "Second-Pass-2");
  auto current = signedInCustomer();
  // This profile has a stored key but never connects, which shows that keys are forgotten without
  // regard to a connection.
  settings->users.push_back(std::make_shared<User>(
      UserArgs{.username = kThird,
               .password = AuthenticationService::storedKey("Third-Pass-3", "s"),
               .salt = "s",
               .rememberMe = true}));
  // Drops the texts of the sign-in, so that the comparison below sees the sign-out alone.
  statuses[kCustomer].clear();
  await(service.logout(settings));
  EXPECT_EQ(statuses[kCustomer], (std::vector<std::string>{"loggingOut", "loggedOut"}));
  EXPECT_FALSE(service.currentUser);
  EXPECT_FALSE(current->session);
  EXPECT_FALSE(service.isTearingDown);

  auto saved = Json::parse(savedText());
  ASSERT_EQ(saved["users"].size(), 3u);
  for (const auto& user : saved["users"]) {
    EXPECT_FALSE(user.contains("password")) << user.dump();
    EXPECT_FALSE(user.contains("salt")) << user.dump();
    EXPECT_FALSE(user.contains("rememberMe")) << user.dump();
  }
  ASSERT_TRUE(second->session);
  // The second profile stays connected although its key is gone from the saved record.
  EXPECT_TRUE(second->session->isConnected());
  EXPECT_EQ(router->sessionCount(), 1u);
  // Nothing can come back by itself.
  clock.advance(10000);
  // The two lookups belong to the two sign-ins. Ten seconds would have covered several reconnects
  // at their two-second delay.
  EXPECT_EQ(environmentLookups, 2);
}

TEST_F(ProfilesTest, SignOutEndsEvenWhenTheRouterNeverAnswersGoodbye) {
  auto user = signedInCustomer();
  // With the goodbye left unanswered, sign-out can end only through its own time limit. One second
  // is enough, and the connection is gone from the router afterwards.
  router->setIgnoreGoodbye(true);
  auto done = service.logout(settings);
  clock.drain();
  clock.advance(1000);
  clock.drain();
  EXPECT_TRUE(done.isReady());
  EXPECT_EQ(statuses[kCustomer].back(), "loggedOut");
  EXPECT_EQ(router->connectionCount(), 0u);
}

TEST_F(ProfilesTest, SignOutWithoutCurrentProfileStillForgetsKeys) {
  // The profile is put straight into the record and never signed in, so the service has no current
  // user when logout runs.
  settings->users.push_back(profile(kCustomer, "key", "salt"));
  await(service.logout(settings));
  auto saved = Json::parse(savedText());
  EXPECT_FALSE(saved["users"][0].contains("password"));
  EXPECT_FALSE(saved["users"][0].contains("rememberMe"));
}

TEST_F(ProfilesTest, SignInAndSignOutWithoutSettingsRecordDoNotCrash) {
  // signIn passes this member on, so both setup and authentication receive a null record.
  settings = nullptr;
  auto user = signedInCustomer();
  EXPECT_TRUE(user->session);
  await(service.logout(nullptr));
  EXPECT_EQ(statuses[kCustomer].back(), "loggedOut");
  // The key is cleared on the profile object itself, even though there is no record to save.
  EXPECT_FALSE(user->password);
}

TEST_F(ProfilesTest, TypedPasswordForAConnectedProfileWithoutKeyIsProvedAnew) {
  // The order matters: signing in kSecond first leaves it connected but not current, so the logout
  // below takes its key and keeps its session.
  auto other = signedInCustomer(kSecond, "Second-Pass-2");
  signedInCustomer();
  await(service.logout(settings));
  ASSERT_TRUE(other->session && other->session->isConnected());
  ASSERT_EQ(other->authenticationStatus->loginState, LoginState::loggedIn);

  // As the login dialog does: the typed password in place of the key, the salt cleared.
  other->password = "Wrong-Password-1";
  other->salt.reset();
  other->rememberMe = true;
  // The open session must not vouch for the typed password. The wrong one is sent to the router
  // and refused, although the profile counted as signed in a moment before.
  auto wrong = service.authenticate(other, settings);
  clock.drain();
  EXPECT_TRUE(wrong.isReady());
  EXPECT_EQ(statuses[kSecond].back(), "loggedOut");
  // A plain "loggedOut" follows the one with the error, so the error is searched for in the whole
  // list instead of at its end.
  EXPECT_NE(std::find(statuses[kSecond].begin(), statuses[kSecond].end(),
                      "loggedOut: wamp.error.not_authorized"),
            statuses[kSecond].end());

  other->password = "Second-Pass-2";
  other->salt.reset();
  service.setupClientConnection(other, Tenant::orv, settings);
  await(service.authenticate(other, settings));
  EXPECT_EQ(statuses[kSecond].back(), "loggedIn");
  // The salt was cleared, so the sign-in had to obtain "salt-4712" from the router. The typed
  // password has been replaced by the key derived with it.
  EXPECT_EQ(other->password, AuthenticationService::storedKey("Second-Pass-2", "salt-4712"));
}

TEST_F(ProfilesTest, EnvironmentChangeSignsEveryoneInAgainWithThePreviousProfileLast) {
  auto b = signedInCustomer(kSecond, "Second-Pass-2");
  auto signedOut = profile(kThird, "whatever");
  settings->users.push_back(signedOut);
  follow(signedOut);
  // Signed in last, so this is the current profile when the environment changes.
  auto a = signedInCustomer();
  calls.clear();
  std::vector<AppMode> modes;
  std::vector<std::string> changed, authenticated;
  auto m = service.onModeChange().listen([&](AppMode mode) { modes.push_back(mode); });
  auto c = service.onChange().listen([&](const auto& u) { changed.push_back(*u->username); });
  auto d = service.onAuthenticatedUser().listen(
      [&](const auto& u) { authenticated.push_back(*u->username); });
  // Cleared just before the change. The listeners stay subscribed and fill the map again under the
  // same usernames.
  statuses.clear();
  await(service.changeEnvironment(AppMode::test, settings));
  EXPECT_EQ(service.mode(), AppMode::test);
  EXPECT_EQ(modes, std::vector<AppMode>{AppMode::test});
  EXPECT_EQ(modesLookedUp.back(), AppMode::test);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "get.caller.client 4712"), 1);
  ASSERT_FALSE(calls.empty());
  // The first call comes from 4712 and the last from 4711, so the current profile's bootstrap ends
  // the sequence.
  EXPECT_EQ(calls.front(), "get.caller.client 4712");
  EXPECT_EQ(calls.back(), "get.caller.upgrade.client.groups 4711");
  EXPECT_EQ(service.currentUser, a);
  // Only the current profile is announced on these streams, although 4712 is signed in again too.
  EXPECT_EQ(changed, std::vector<std::string>{kCustomer});
  EXPECT_EQ(authenticated, std::vector<std::string>{kCustomer});
  EXPECT_EQ(settings->lastLoggedInUsername, kCustomer);
  // A full round is the sign-out, five progress steps of 0.2 from 0 to 0.8, and the sign-in.
  const std::vector<std::string> again = {"loggingOut",   "loggedOut",    "progress 0",
                                          "progress 0.2", "progress 0.4", "progress 0.6",
                                          "progress 0.8", "loggedIn"};
  EXPECT_EQ(statuses[kCustomer], again);
  EXPECT_EQ(statuses[kSecond], again);
  // This profile was never signed in: it passes through the sign-out texts and no sign-in is tried
  // for it.
  EXPECT_EQ(statuses[kThird], (std::vector<std::string>{"loggingOut", "loggedOut"}));
  EXPECT_FALSE(service.isChangingEnvironment);
  EXPECT_FALSE(service.isTearingDown);
  // The current profile's connection is the watched one.
  down = true;
  // Passing nullopt cuts both profiles' connections. With `down` set, a repair could not succeed,
  // but the check needs just the schedule.
  router->dropConnections(std::nullopt);
  clock.drain();
  EXPECT_TRUE(service.isReconnectScheduled);
}

TEST_F(ProfilesTest, EnvironmentChangeGoesOnAfterAProfileWithoutKeyAndFailsWithIt) {
  auto b = signedInCustomer(kSecond, "Second-Pass-2");
  auto a = signedInCustomer();
  // An empty password counts as no key. 4712 comes first in the sequence, so its failure happens
  // before the current profile's turn.
  b->password = "";
  auto done = service.changeEnvironment(AppMode::local, settings);
  clock.drain();
  // The failure of 4712 is kept and reported after 4711 has signed in. The new mode stays in force
  // despite the error.
  ASSERT_TRUE(done.hasError());
  EXPECT_EQ(errorText(done.error()), "No saved password");
  EXPECT_EQ(statuses[kSecond].back(), "loggedOut: No saved password");
  EXPECT_EQ(statuses[kCustomer].back(), "loggedIn");
  EXPECT_EQ(service.currentUser, a);
  EXPECT_FALSE(service.isChangingEnvironment);
  EXPECT_EQ(service.mode(), AppMode::local);
}

TEST_F(ProfilesTest, EnvironmentChangeSignInThatNeverEndsTimesOut) {
  auto a = signedInCustomer();
  std::shared_ptr<wamp::LocalRouter::Reply> never;
  // The reply is stored and never answered, so the sign-in hangs in its bootstrap.
  answer("get.caller.client", [&](const Ctx&, Reply r) { never = r; });
  auto done = service.changeEnvironment(AppMode::test, settings);
  clock.drain();
  // The limit is 30000 ms: after 29999 the change is still pending, and one more millisecond ends
  // it. The further second leaves time for the disconnect before the result is read.
  clock.advance(29999);
  EXPECT_FALSE(done.isReady());
  clock.advance(1);
  clock.advance(1000);
  ASSERT_TRUE(done.hasError());
  EXPECT_EQ(errorText(done.error()), "Signing in again timed out");
  EXPECT_EQ(statuses[kCustomer].back(), "loggedOut: Signing in again timed out");
  // The profile stays current although its sign-in timed out, with the error as its last status.
  EXPECT_EQ(service.currentUser, a);
  EXPECT_FALSE(service.changeContract);
}

TEST_F(ProfilesTest, SecondEnvironmentChangeFailsAtOnceAndSameModeDoesNothing) {
  signedInCustomer();
  std::vector<AppMode> modes;
  auto m = service.onModeChange().listen([&](AppMode mode) { modes.push_back(mode); });
  // Production is the mode the fixture starts in, so this call succeeds without a mode event or a
  // new sign-in.
  await(service.changeEnvironment(AppMode::production, settings));
  EXPECT_TRUE(modes.empty());
  EXPECT_EQ(statuses[kCustomer].back(), "loggedIn");

  auto first = service.changeEnvironment(AppMode::test, settings);
  // The clock is not drained between the two calls, so the first change is still running. The
  // second fails before it returns, and the first goes on undisturbed.
  auto second = service.changeEnvironment(AppMode::local, settings);
  ASSERT_TRUE(second.hasError());
  EXPECT_EQ(errorText(second.error()), "An environment change is already in progress");
  await(first);
  EXPECT_EQ(service.mode(), AppMode::test);
  EXPECT_EQ(statuses[kCustomer].back(), "loggedIn");
}

TEST_F(ProfilesTest, LossDuringTheEnvironmentChangeIsNoReasonToRetry) {
  signedInCustomer();
  // Set after the sign-in, so the old connection still works and just the one for the new
  // environment fails.
  down = true;
  auto done = service.changeEnvironment(AppMode::test, settings);
  clock.drain();
  // Five seconds exceed the two-second reconnect delay, so a repair in the background would have
  // shown up by now.
  clock.advance(5000);
  ASSERT_TRUE(done.hasError());
  EXPECT_EQ(errorText(done.error()), "wamp.error.could_not_connect");
  EXPECT_EQ(statuses[kCustomer].back(), "loggedOut: wamp.error.could_not_connect");
  EXPECT_FALSE(service.isReconnectScheduled);
}

TEST_F(ProfilesTest, RemovingTheCurrentProfileClosesItsSessionAndKeepsTheOthers) {
  auto other = signedInCustomer(kSecond, "Second-Pass-2");
  auto current = signedInCustomer();
  // Fixes the record to exactly these two profiles, so that the saved list can be checked by count
  // and position.
  settings->users = {other, current};
  ASSERT_EQ(router->sessionCount(), 2u);
  statuses[kCustomer].clear();
  await(service.removeProfile(current, settings));

  EXPECT_EQ(statuses[kCustomer], (std::vector<std::string>{"loggingOut", "loggedOut"}));
  EXPECT_FALSE(current->session);
  // Removal also clears the object that the test still holds, not just its entry in the record.
  EXPECT_FALSE(current->password);
  EXPECT_FALSE(service.currentUser);
  EXPECT_FALSE(service.isTearingDown);
  EXPECT_EQ(router->sessionCount(), 1u);
  ASSERT_TRUE(other->session);
  EXPECT_TRUE(other->session->isConnected());
  auto saved = Json::parse(savedText());
  ASSERT_EQ(saved["users"].size(), 1u);
  EXPECT_EQ(saved["users"][0]["username"], kSecond);
  // Nothing signs the removed profile in again by itself.
  clock.advance(10000);
  EXPECT_EQ(router->sessionCount(), 1u);
}

TEST_F(ProfilesTest, RemovingAnotherProfileLeavesTheCurrentOneSignedIn) {
  auto other = signedInCustomer(kSecond, "Second-Pass-2");
  auto current = signedInCustomer();
  settings->users = {other, current};
  await(service.removeProfile(other, settings));
  // The removed profile's session ends while the current one is untouched, which leaves one
  // session on the router and one saved profile.
  EXPECT_FALSE(other->session);
  EXPECT_EQ(statuses[kSecond].back(), "loggedOut");
  EXPECT_EQ(service.currentUser, current);
  EXPECT_EQ(router->sessionCount(), 1u);
  EXPECT_EQ(Json::parse(savedText())["users"].size(), 1u);
}

TEST_F(ProfilesTest, RemovingEveryProfileClosesEverySessionAndRetiresTheOldRecord) {
  auto other = signedInCustomer(kSecond, "Second-Pass-2");
  auto current = signedInCustomer();
  settings->users = {other, current};
  settings->setPushNotificationForUser(*current, true);
  // Saves the old record first, so that storage really holds profiles for the removal to replace.
  // The listener is added afterwards and hears nothing of this save.
  await(settingsService.saveSettings(settings));
  std::vector<std::shared_ptr<Settings>> heard;
  auto listening = settingsService.onChange().listen([&](const auto& s) { heard.push_back(s); });

  // The caller supplies the replacement record, here with the same installation id, which is
  // expected in storage afterwards.
  auto fresh = std::make_shared<Settings>(std::string("install-1"));
  await(service.removeAllProfiles(settings, fresh));
  clock.drain();
  EXPECT_EQ(router->sessionCount(), 0u);
  EXPECT_FALSE(service.currentUser);
  EXPECT_EQ(statuses[kCustomer].back(), "loggedOut");
  EXPECT_EQ(statuses[kSecond].back(), "loggedOut");
  EXPECT_FALSE(current->password);
  ASSERT_FALSE(heard.empty());
  // The last record announced is the new one, so listeners do not go on with the old record.
  EXPECT_EQ(heard.back(), fresh);
  auto saved = Json::parse(savedText());
  EXPECT_EQ(saved["installationUuid"], "install-1");
  EXPECT_TRUE(saved["users"].empty());

  // A late save of the record held before cannot bring the profiles back.
  settings->users.push_back(profile(kThird, "key", "salt"));
  // Saving a retired record ends without an error but leaves storage as it was, so the profile
  // added above never reaches it.
  await(settingsService.saveSettings(settings));
  EXPECT_TRUE(Json::parse(savedText())["users"].empty());
  EXPECT_TRUE(settingsService.isRetired(settings));
}

TEST_F(ProfilesTest, RemovingEveryProfileReportsAFailedWriteAndSignsOutAllTheSame) {
  auto current = signedInCustomer();
  settings->users = {current};
  // Switched on after the sign-in, so only the writes of the removal fail.
  storage.failWrites = true;
  auto done = service.removeAllProfiles(settings, std::make_shared<Settings>(std::string("i")));
  clock.drain();
  ASSERT_TRUE(done.isReady());
  // The future completes with the write error, and the session is closed all the same.
  EXPECT_ANY_THROW(done.value());
  EXPECT_EQ(router->sessionCount(), 0u);
  EXPECT_FALSE(service.currentUser);
  // Nothing was replaced: the record in use may still be saved.
  EXPECT_FALSE(settingsService.isRetired(settings));
}

}  // namespace
}  // namespace mensalo

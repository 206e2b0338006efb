/*
 * Drives the authentication service against an in-process router on a virtual clock and checks
 * which statuses a sign-in reports, what it stores and which sessions it leaves open. Typically a
 * test builds a profile, lets `follow` collect its statuses by customer number, starts the sign-in
 * and runs the clock before it compares statuses, calls and settings. Handlers set with `answer`
 * and the settings record are shared fixture state, so a loop that changes them renews them for
 * each case. Two tests start a second profile while the first is still under way, and there the
 * moment at which the clock runs decides the outcome.
 */
#include <gtest/gtest.h>

#include "src/config/tenant_config.h"
#include "tests/services/auth/auth_fixture.h"

namespace mensalo {
namespace {

using testing::AuthFixture;

class SignInTest : public AuthFixture {};

// One sign-in with the exact statuses it must report. The cases share one service and one router
// and run in order.
struct SequenceCase {
  const char* name;
  const char* username;
  // A silent sign-in reports no progress and no success, but a failure still arrives as
  // "loggedOut".
  bool silent;
  // The client record reply's positional arguments (null: the default record).
  Json clientArgs;
  std::vector<std::string> expected;
  // Calls that reach the router: four when a customer's bootstrap completes, one when it stops at
  // the client record, none for an administrator.
  std::size_t bootstrapCalls;
};

TEST_F(SignInTest, StatusSequences) {
  const std::vector<SequenceCase> cases = {
      {"customer",
       kCustomer,
       false,
       nullptr,
       {"progress 0", "progress 0.2", "progress 0.4", "progress 0.6", "progress 0.8", "loggedIn"},
       4},
      {"administrator", kAdmin, false, nullptr, {"progress 0", "progress 0.2", "loggedIn"}, 0},
      {"silent", kCustomer, true, nullptr, {}, 4},
      {"list instead of record",
       kCustomer,
       false,
       Json::array({Json::array()}),
       {"progress 0", "progress 0.2",
        "loggedOut: The reply of mensalo.get.caller.client holds no record"},
       1},
      {"no arguments",
       kCustomer,
       false,
       Json::array(),
       {"progress 0", "progress 0.2",
        "loggedOut: The reply of mensalo.get.caller.client holds no record"},
       1},
      {"silent bootstrap failure",
       kCustomer,
       true,
       Json::array(),
       {"loggedOut: The reply of mensalo.get.caller.client holds no record"},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    statuses.clear();
    // A fresh record is needed because a number that is already stored continues with the stored
    // profile object. The session would then appear on the profile of an earlier case and not on
    // `user`.
    settings = std::make_shared<Settings>(std::string("install-1"));
    // Only a null value keeps the default record. An empty array is not null, so "no arguments"
    // does install a reply, one without positional arguments.
    if (!c.clientArgs.is_null()) {
      Json args = c.clientArgs;
      answer("get.caller.client", [args](const Ctx&, Reply r) { r->result(args); });
    }
    // Wrapping the name in a string compares the text; two plain character pointers would be
    // compared by address.
    const char* password = std::string(c.username) == kAdmin ? "Admin-Pass-9" : kCustomerPassword;
    auto user = profile(c.username, password);
    follow(user);
    signIn(user, c.silent);
    // Indexing creates an empty list for a number without statuses, which is what the successful
    // silent case expects.
    EXPECT_EQ(statuses[c.username], c.expected);
    EXPECT_EQ(calls.size(), c.bootstrapCalls);
    // A position of 0 means that the last status starts with "loggedOut", whatever reason follows.
    // An empty list counts as success, so the silent customer must end with a session.
    bool failed = !c.expected.empty() && c.expected.back().rfind("loggedOut", 0) == 0;
    EXPECT_EQ(user->session != nullptr, !failed);
    if (std::string(c.username) == kAdmin) {
      EXPECT_EQ(user->role, "Admin");
      // The customer case ran just before on the same service, so these checks also show that none
      // of its notices remain for the administrator.
      EXPECT_FALSE(service.changeContract);
      EXPECT_TRUE(service.upgradeClientGroups.empty());
    }
    // Handlers outlive the iteration. Without this default the faulty reply of one case would also
    // answer the next case that brings no reply of its own.
    answer("get.caller.client", [](const Ctx& ctx, Reply r) {
      r->result(Json::array({{{"id", "client/" + ctx.authid}}}));
    });
  }
}

TEST_F(SignInTest, CustomerSignInLoadsBootstrapDataAndEmitsOnBothStreams) {
  std::vector<std::string> changed, authenticated;
  auto a = service.onChange().listen([&](const auto& u) { changed.push_back(*u->username); });
  auto b = service.onAuthenticatedUser().listen(
      [&](const auto& u) { authenticated.push_back(*u->username); });
  auto user = signedInCustomer();
  EXPECT_EQ(changed, std::vector<std::string>{kCustomer});
  EXPECT_EQ(authenticated, std::vector<std::string>{kCustomer});
  EXPECT_EQ(service.currentUser, user);
  ASSERT_TRUE(user->client && user->client->id);
  EXPECT_EQ(*user->client->id, "client/4711");
  ASSERT_TRUE(user->companyData);
  ASSERT_TRUE(service.changeContract);
  EXPECT_TRUE(service.changeContract->showChangeDialogInOrderSystem);
  EXPECT_EQ(service.changeContract->changeDialogContentAppLinkName, "Zur Webseite");
  // A reply that names no link gives the first tenant's web site of the configuration.
  EXPECT_EQ(service.changeContract->changeDialogContentAppLink,
            TenantConfig::of(Tenant::orv).company.website);
  ASSERT_EQ(service.upgradeClientGroups.size(), 1u);
  EXPECT_EQ(settings->lastLoggedInUsername, kCustomer);
  ASSERT_EQ(settings->users.size(), 1u);
  // Compares pointers: the record must hold the very object that signed in, so that later changes
  // to the profile reach the next save.
  EXPECT_EQ(settings->users[0], user);
  auto saved = Json::parse(savedText());
  EXPECT_EQ(saved["lastLoggedInUsername"], kCustomer);
}

TEST_F(SignInTest, FirstChallengeStoresTheDerivedKeyAndSaltAndSignsWithIt) {
  auto user = signedInCustomer();
  std::string key = AuthenticationService::storedKey(kCustomerPassword, kCustomerSalt);
  // Base64 turns each started group of 3 bytes into 4 characters, so a 32-byte key takes 11
  // groups, or 44 characters.
  EXPECT_EQ(key.size(), 44u);
  // The router only accepts the stored key, so the very first answer was signed with it.
  EXPECT_EQ(user->password, key);
  EXPECT_EQ(user->salt, kCustomerSalt);
  auto saved = Json::parse(savedText());
  EXPECT_EQ(saved["users"][0]["password"], key);
  EXPECT_EQ(saved["users"][0]["salt"], kCustomerSalt);
  // The typed password must not occur anywhere in the saved text, under whatever name.
  EXPECT_EQ(savedText().find(kCustomerPassword), std::string::npos);
}

// The first check compares with a fixed text because most other tests compute both sides with
// `storedKey` and would not notice a changed derivation. Such a change would make keys that are
// already saved useless.
TEST_F(SignInTest, StoredKeyUsesTheLowBitsOfEachSaltCharacter) {
  // "é" is one character (U+00E9): its byte is 0xE9, not the two UTF-8 bytes.
  EXPECT_EQ(AuthenticationService::storedKey("secret", "salt123"),
            "MDS8Yxpu4J/vkHJ8dNEgqECYsI0uRDh2oZ5eN0vYPvo=");
  EXPECT_EQ(AuthenticationService::storedKey("pw", "\xc3\xa9"),
            wamp::deriveKey("pw", "\xe9", 1000, 32));
}

TEST_F(SignInTest, SecondSignInSignsWithTheStoredKeyUnchanged) {
  auto user = signedInCustomer();
  std::string key = *user->password;
  // Ends the first connection so that the next sign-in has to answer a new challenge instead of
  // reusing the session.
  router->dropConnections(std::nullopt);
  clock.drain();
  user->authenticationStatus.reset();
  signIn(user);
  EXPECT_EQ(statuses[kCustomer].back(), "loggedIn");
  // A profile with a salt holds a finished key. Deriving again would hash the key itself and give
  // a different text, which the router would refuse.
  EXPECT_EQ(user->password, key);
}

// The salt marks the password as already derived, so the typed text is used as the key and
// refused. Whoever sets a typed password must therefore clear the salt, as
// AFailedSignInStoresNothing does.
TEST_F(SignInTest, TypedPasswordWithStaleSaltFails) {
  auto user = profile(kCustomer, kCustomerPassword, kCustomerSalt);
  follow(user);
  signIn(user);
  EXPECT_EQ(statuses[kCustomer],
            (std::vector<std::string>{"progress 0", "loggedOut: wamp.error.not_authorized",
                                      "loggedOut"}));
}

TEST_F(SignInTest, UnitTestModeKeepsTheTypedPasswordAsSecret) {
  auto testRouter = wamp::InProcessTransport::testRouter("mensalo");
  // This router is separate from the one of the fixture, so the bootstrap procedures have to be
  // registered again. An empty object is enough for a client record, whereas an empty list is
  // refused.
  testRouter->registerProcedure("mensalo.get.caller.client", [](const Ctx&, Reply r) {
    r->result(Json::array({Json::object()}));
  });
  for (const char* name : {"get.caller.company.data", "get.caller.upgrade.client.groups",
                           "get.caller.change.contract"}) {
    testRouter->registerProcedure(std::string("mensalo.") + name, [](const Ctx&, Reply r) {
      r->result(Json::array({Json::object()}));
    });
  }
  // The lookup has to lead to the new router before the mode changes and the sign-in connects.
  service.environmentLookup = [testRouter](Tenant, AppMode) {
    Environment e;
    e.realm = "mensalo";
    e.transport = std::make_shared<wamp::InProcessTransport>(testRouter);
    return e;
  };
  service.changeEnvironment(AppMode::unitTest, settings);
  clock.drain();
  auto user = profile(kCustomer, wamp::InProcessTransport::kTestSecret);
  follow(user);
  signIn(user);
  EXPECT_EQ(statuses[kCustomer].back(), "loggedIn");
  EXPECT_EQ(user->password, wamp::InProcessTransport::kTestSecret);
  // No salt is stored, in line with the secret staying as typed.
  EXPECT_FALSE(user->salt);
}

TEST_F(SignInTest, ProfileWithoutClientIsSignedOutAtOnce) {
  auto user = profile(kCustomer, kCustomerPassword);
  follow(user);
  // The step `setupClientConnection` is left out on purpose. The profile then goes straight to
  // "loggedOut", without even "progress 0".
  auto started = service.authenticate(user, settings);
  clock.drain();
  EXPECT_TRUE(started.isReady());
  EXPECT_EQ(statuses[kCustomer], std::vector<std::string>{"loggedOut"});
}

TEST_F(SignInTest, EnabledBiometricsEndTheSignInWithoutConnecting) {
  settings->enableBiometrics = true;
  auto user = profile(kCustomer, kCustomerPassword);
  follow(user);
  signIn(user);
  EXPECT_EQ(statuses[kCustomer], (std::vector<std::string>{"progress 0", "loggedOut"}));
  EXPECT_EQ(router->connectionCount(), 0u);
  // A record on which biometrics were not switched on passes the check.
  EXPECT_TRUE(await(service.checkBiometrics(std::make_shared<Settings>())));
}

// A role of blanks counts as no role, so the stored "admin" stays and the customer bootstrap is
// skipped. Had the blanks replaced it, the steps from "progress 0.4" on would follow.
TEST_F(SignInTest, WelcomeRoleOfBlanksKeepsTheStoredRole) {
  addCustomer("4800", "Pass-4800", "salt-4800", "   ");
  auto user = std::make_shared<User>(
      UserArgs{.username = "4800", .role = "admin", .password = "Pass-4800"});
  follow(user);
  signIn(user);
  EXPECT_EQ(user->role, "admin");
  EXPECT_EQ(statuses["4800"], (std::vector<std::string>{"progress 0", "progress 0.2", "loggedIn"}));
}

TEST_F(SignInTest, RolesAndBootstrapRule) {
  // Case, surrounding blanks and the separator in "super admin" make no difference. The match is
  // otherwise exact: "administrator" is not an administrator role here and needs the bootstrap, as
  // does a missing role.
  for (const char* role : {"admin", " Super-Admin ", "SUPER_ADMIN", "superadmin"}) {
    EXPECT_FALSE(AuthenticationService::requiresClientBootstrap(std::string(role))) << role;
  }
  for (const char* role : {"", "user", "administrator"}) {
    EXPECT_TRUE(AuthenticationService::requiresClientBootstrap(std::string(role))) << role;
  }
  EXPECT_TRUE(AuthenticationService::requiresClientBootstrap(std::nullopt));
  // A role from the server wins over the stored one after trimming; an empty one leaves the stored
  // role in place.
  EXPECT_EQ(AuthenticationService::resolvedAuthenticatedRole(" user ", "admin"), "user");
  EXPECT_EQ(AuthenticationService::resolvedAuthenticatedRole("", "admin"), "admin");
}

TEST_F(SignInTest, NewProfileObjectWithAStoredNumberContinuesWithTheStoredProfile) {
  auto stored = profile(kCustomer, "old");
  settings->users.push_back(stored);
  // Only the stored profile is followed, so the final "loggedIn" below must have come from that
  // object.
  follow(stored);
  auto typed = profile(kCustomer, kCustomerPassword);
  signIn(typed);
  EXPECT_EQ(settings->users.size(), 1u);
  EXPECT_EQ(service.currentUser, stored);
  EXPECT_EQ(statuses[kCustomer].back(), "loggedIn");
  // The first challenge updated the stored profile, not the object that was given.
  EXPECT_EQ(stored->salt, kCustomerSalt);
  // The old password is gone: the typed one was taken over from the given object before the key
  // was derived.
  EXPECT_EQ(stored->password, AuthenticationService::storedKey(kCustomerPassword, kCustomerSalt));
  EXPECT_TRUE(stored->session);
}

TEST_F(SignInTest, ReusePathReloadsNoticesWithoutANewConnection) {
  auto user = signedInCustomer();
  auto firstSession = user->session;
  calls.clear();
  std::vector<std::string> changed;
  auto a = service.onChange().listen([&](const auto& u) { changed.push_back(*u->username); });
  statuses[kCustomer].clear();
  // The profile still has its session and `setupClientConnection` is not called, so this takes the
  // reuse path. Only the two notices are fetched again; the client record and the company data are
  // kept.
  auto done = service.authenticate(user, settings);
  await(done);
  EXPECT_EQ(statuses[kCustomer], std::vector<std::string>{"loggedIn"});
  EXPECT_EQ(user->session, firstSession);
  EXPECT_EQ(calls, (std::vector<std::string>{"get.caller.change.contract 4711",
                                             "get.caller.upgrade.client.groups 4711"}));
  EXPECT_EQ(changed, std::vector<std::string>{kCustomer});
}

TEST_F(SignInTest, FailedReuseLeavesThePreviousProfileCurrent) {
  auto first = signedInCustomer();
  auto second = signedInCustomer(kSecond, "Second-Pass-2");
  ASSERT_EQ(service.currentUser, second);
  // Installed only now, because both sign-ins above need a proper reply from the same procedure.
  answer("get.caller.change.contract",
         [](const Ctx&, Reply r) { r->error("wamp.error.runtime_error"); });
  auto done = service.authenticate(first, settings);
  clock.drain();
  ASSERT_TRUE(done.hasError());
  EXPECT_EQ(service.currentUser, second);
  EXPECT_EQ(settings->lastLoggedInUsername, kSecond);
  // The failed reload does not end the first customer's own connection, so its last status stays
  // "loggedIn".
  EXPECT_EQ(statuses[kCustomer].back(), "loggedIn");
}

TEST_F(SignInTest, SupersededAttemptsSessionIsClosedAndChangesNothing) {
  auto first = profile(kCustomer, kCustomerPassword);
  auto second = profile(kSecond, "Second-Pass-2");
  follow(first);
  follow(second);
  service.setupClientConnection(first, Tenant::orv, settings);
  service.setupClientConnection(second, Tenant::orv, settings);
  // Both attempts start before the clock runs, so the second replaces the first when that one has
  // reported no more than "progress 0".
  service.authenticate(first, settings);
  service.authenticate(second, settings);
  clock.drain();
  // Lets timers that fall due in the meantime fire, so that a late retry of the first attempt
  // would show in the counts below.
  clock.advance(1500);
  EXPECT_EQ(service.currentUser, second);
  EXPECT_EQ(statuses[kSecond].back(), "loggedIn");
  EXPECT_EQ(statuses[kCustomer], std::vector<std::string>{"progress 0"});
  EXPECT_FALSE(first->session);
  EXPECT_EQ(router->sessionCount(), 1u);
  EXPECT_EQ(callCount("get.caller.client"), 1u);
}

TEST_F(SignInTest, SessionOfAnAttemptSupersededDuringItsBootstrapIsClosed) {
  std::shared_ptr<wamp::LocalRouter::Reply> held;
  // Keeps the reply open, which stops the first attempt between its client record ("progress 0.4")
  // and its company data.
  answer("get.caller.company.data", [&](const Ctx&, Reply r) { held = r; });
  auto first = profile(kCustomer, kCustomerPassword);
  follow(first);
  signIn(first);
  ASSERT_TRUE(held);
  answer("get.caller.company.data",
         [](const Ctx&, Reply r) { r->result(Json::array({Json::object()})); });
  auto second = signedInCustomer(kSecond, "Second-Pass-2");
  // The late reply reaches an attempt that is no longer current. It must not go on to "progress
  // 0.6" or take the place of the second customer.
  held->result(Json::array({Json::object()}));
  clock.drain();
  clock.advance(1500);
  EXPECT_EQ(router->sessionCount(), 1u);
  EXPECT_FALSE(first->session);
  EXPECT_EQ(statuses[kCustomer].back(), "progress 0.4");
  EXPECT_EQ(service.currentUser, second);
}

TEST_F(SignInTest, ChallengeWithoutSaltFailsAsProtocolErrorAndKeepsThePassword) {
  // The empty fourth value is the salt. Without one no key can be derived, and the typed password
  // must stay so that it is not mistaken for a key.
  router->addPrincipal({"4900", "Typed-4900", "user", "", 1000, 32});
  auto user = profile("4900", "Typed-4900");
  follow(user);
  signIn(user);
  // Gives a reconnect time to happen; the flags below show that this failure does not lead to one.
  clock.advance(10000);
  EXPECT_EQ(statuses["4900"].front(), "progress 0");
  EXPECT_EQ(statuses["4900"].at(1), "loggedOut: wamp.error.protocol_violation");
  EXPECT_EQ(user->password, "Typed-4900");
  EXPECT_FALSE(user->salt);
  EXPECT_FALSE(service.shouldStayConnected);
  EXPECT_FALSE(service.isReconnectScheduled);
}

// How a sign-in fails; none of them may leave a profile or a key in the record or the storage.
struct StoresNothingCase {
  const char* name;
  // The customer is stored already, with the key of an earlier sign-in.
  bool stored;
  std::string password;
  bool down;
  // The password is accepted here, but the first bootstrap call answers with an error.
  bool clientRefused;
};

TEST_F(SignInTest, AFailedSignInStoresNothing) {
  const std::string key = AuthenticationService::storedKey(kCustomerPassword, kCustomerSalt);
  const std::vector<StoresNothingCase> cases = {
      {"new profile, wrong password", false, "Wrong-Pass-0", false, false},
      {"new profile, client record refused", false, kCustomerPassword, false, true},
      {"new profile, server unreachable", false, kCustomerPassword, true, false},
      {"stored profile, wrong new password", true, "Wrong-Pass-0", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    storage.values.clear();
    settings = std::make_shared<Settings>(std::string("install-1"));
    down = c.down;
    answer("get.caller.client", [&c](const Ctx& ctx, Reply r) {
      if (c.clientRefused) {
        r->error("wamp.error.runtime_error");
      } else {
        r->result(Json::array({{{"id", "client/" + ctx.authid}}}));
      }
    });
    auto user = profile(kCustomer, key, kCustomerSalt);
    if (c.stored) {
      settings->users.push_back(user);
      settings->lastLoggedInUsername = kCustomer;
      await(settingsService.saveSettings(settings));
    }
    // Taken before the typed password is set: empty storage for a new profile, the earlier key for
    // a stored one. The failed attempt must leave exactly this text.
    const std::string before = savedText();
    // As the login dialog hands it over: the typed password, no salt, so that a key is derived.
    user->password = c.password;
    user->salt.reset();
    statuses.clear();
    follow(user);
    signIn(user);
    clock.advance(5000);
    ASSERT_FALSE(statuses[kCustomer].empty());
    // Only the start is compared because the reason differs from case to case.
    EXPECT_EQ(statuses[kCustomer].back().rfind("loggedOut", 0), 0u) << statuses[kCustomer].back();
    EXPECT_EQ(settings->users.size(), c.stored ? 1u : 0u);
    EXPECT_EQ(savedText(), before);
    // The service is shared by the cases, so each one ends signed out and drops its listeners
    // before the next begins.
    service.logout(settings);
    clock.drain();
    subscriptions.clear();
  }
  down = false;
}

struct AutoLoginCase {
  const char* name;
  std::optional<std::string> last;
  std::optional<bool> rememberMe;
  std::optional<std::string> password;
  bool otherInProgress;
  bool expected;
};

TEST_F(SignInTest, TryAutoLoginRules) {
  std::string key = AuthenticationService::storedKey(kCustomerPassword, kCustomerSalt);
  // Each refused case differs from "starts" in a single field, so a failure names the rule that
  // broke. Keep it that way when adding cases.
  const std::vector<AutoLoginCase> cases = {
      {"no last user", std::nullopt, true, key, false, false},
      {"unknown last user", "1234", true, key, false, false},
      {"remember me unset", kCustomer, std::nullopt, key, false, false},
      {"no stored key", kCustomer, true, std::string(""), false, false},
      {"another profile in progress", kCustomer, true, key, true, false},
      {"starts", kCustomer, true, key, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A service of its own for each case keeps the current user of one case from influencing the
    // next.
    AuthenticationService fresh(settingsService);
    fresh.environmentLookup = service.environmentLookup;
    auto record = std::make_shared<Settings>(std::string("install-2"));
    record->lastLoggedInUsername = c.last;
    auto user = std::make_shared<User>(UserArgs{.username = kCustomer,
                                                .password = c.password,
                                                .salt = kCustomerSalt,
                                                .rememberMe = c.rememberMe});
    record->users.push_back(user);
    if (c.otherInProgress) {
      fresh.currentUser = profile(kSecond, "x");
      // It is the running progress that blocks the automatic sign-in: the other profile is current
      // and not yet finished.
      fresh.currentUser->authenticationStatus = AuthenticationStatus(LoginState::progress);
    }
    auto started = fresh.tryAutoLogin(record, Tenant::orv);
    EXPECT_EQ(await(started), c.expected);
    if (c.expected) {
      EXPECT_EQ(user->authenticationStatus->loginState, LoginState::loggedIn);
      EXPECT_TRUE(user->session);
    }
    clock.drain();
  }
}

}  // namespace
}  // namespace mensalo

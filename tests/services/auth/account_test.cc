/*
 * Checks the account procedures of the authentication service: what they send, what they change
 * locally on success and what they leave alone on failure. Procedures that need a session are
 * answered by registered handlers, and their arguments are read back by procedure name. The
 * forgotten mails and the version check go through a public call hook instead, which records each
 * call and answers from two fields that a test may change between calls. Where a future should
 * fail, the test drains the clock and looks at the error; elsewhere it awaits the value.
 */
#include <gtest/gtest.h>

#include "tests/services/auth/auth_fixture.h"

namespace mensalo {
namespace {

using testing::AuthFixture;

class AccountTest : public AuthFixture {
 protected:
  AccountTest() {
    answer("update.caller.password", [](const Ctx&, Reply r) { r->result(); });
    answer("set.caller.order.confirmation.mail.settings", [](const Ctx&, Reply r) { r->result(); });
    answer("set.caller.upgrade.client.group", [](const Ctx&, Reply r) { r->result(); });
    // Replaces the service's public call for the whole test. The call is recorded before the
    // failure switch is looked at, so failed calls are listed as well.
    service.publicCall = [this](const Environment& e, const std::string& procedure,
                                const Json& kwargs) {
      publicCalls.push_back({procedure, kwargs, e.clientId});
      if (publicFails) return Future<Json>::failedWith(std::runtime_error("bridge down"));
      return Future<Json>::ready(publicAnswer);
    };
  }

  struct PublicCall {
    std::string procedure;
    Json kwargs;
    std::string clientId;
  };
  std::vector<PublicCall> publicCalls;
  // Read anew at each call, so a test can change the answer between two calls.
  Json publicAnswer = Json{{"success", true}};
  bool publicFails = false;
};

TEST_F(AccountTest, ChangePasswordSendsTheOldKeyAndReplacesTheRememberedKey) {
  auto user = signedInCustomer();
  await(service.changePassword(user, kCustomerPassword, "New-Pass-22"));
  const Json& kwargs = lastKwargs["update.caller.password"];
  // The old password is sent as its salted key and the new one as typed. The user record then
  // holds only the key of the new password, made with the same salt.
  EXPECT_EQ(kwargs["oldPasswordHash"],
            AuthenticationService::storedKey(kCustomerPassword, kCustomerSalt));
  EXPECT_EQ(kwargs["password"], "New-Pass-22");
  EXPECT_EQ(user->password, AuthenticationService::storedKey("New-Pass-22", kCustomerSalt));

  // Without rememberMe the backend call still succeeds, but the stored key stays the one from the
  // first change.
  user->rememberMe = false;
  std::string key = *user->password;
  await(service.changePassword(user, "New-Pass-22", "Newer-Pass-33"));
  EXPECT_EQ(user->password, key);
}

TEST_F(AccountTest, ChangePasswordBackendErrorChangesNothing) {
  auto user = signedInCustomer();
  // Takes the place of the successful answer registered in the constructor.
  answer("update.caller.password", [](const Ctx&, Reply r) {
    r->error("mensalo.error.wrong_password", Json::array(), {{"userMessage", "Falsch"}});
  });
  // A copy, so that the later comparison is with the value from before the call.
  std::string key = *user->password;
  auto done = service.changePassword(user, "nope", "New-Pass-22");
  clock.drain();
  // The future must have finished with an error before value() is asked to throw it.
  ASSERT_TRUE(done.hasError());
  EXPECT_THROW(done.value(), wamp::WampError);
  EXPECT_EQ(user->password, key);
}

// The user is set as current by hand and never signs in, so there is a current user but no
// session. The flag starts as true to make an unwanted change to false visible.
TEST_F(AccountTest, ProceduresWithoutSessionFailAndChangeNothing) {
  auto user = profile(kCustomer, "stored-key", kCustomerSalt);
  user->client = Client();
  user->client->enableOrderConfirmationMailForOrders = true;
  settings->users.push_back(user);
  service.currentUser = user;
  service.settings = settings;
  // All three operations are started before the clock is drained, and each must report its own
  // error. The name tells in the output which one failed.
  std::vector<std::pair<const char*, Future<void>>> operations;
  operations.emplace_back("change password", service.changePassword(user, "old", "New-Pass-22"));
  operations.emplace_back("mail settings",
                          service.setOrderConfirmationMailSettings(false, false, false));
  operations.emplace_back("client group",
                          service.changeClientGroup(user, true, std::string("g"), std::nullopt));
  clock.drain();
  for (auto& [name, future] : operations) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(future.hasError());
    EXPECT_THROW(future.value(), AuthenticationStateError);
  }
  EXPECT_EQ(user->password, "stored-key");
  EXPECT_EQ(user->client->enableOrderConfirmationMailForOrders, true);
  // Nothing was written and no call reached the backend, so the check for a session comes before
  // any side effect.
  EXPECT_EQ(storage.count("write settings"), 0u);
  EXPECT_TRUE(calls.empty());
}

TEST_F(AccountTest, OrderConfirmationMailSettingsReachBackendThenRecordAndFollowers) {
  auto user = signedInCustomer();
  std::vector<std::string> authenticated;
  // The listener starts after the sign-in, so the list is meant to hold only what the two calls
  // below announce.
  auto s = service.onAuthenticatedUser().listen(
      [&](const auto& u) { authenticated.push_back(*u->username); });
  await(service.setOrderConfirmationMailSettings(false, false, false));
  Json expected = {{"enableOrderConfirmationMailForOrders", false},
                   {"enableOrderConfirmationMailForCancellations", false},
                   {"enableOrderConfirmationMailForChanges", false}};
  EXPECT_EQ(lastKwargs["set.caller.order.confirmation.mail.settings"].dump(), expected.dump());
  await(service.setOrderConfirmationMailSettings(true, false, true));
  // The middle argument is the one for changes: (true, false, true) turns off this flag alone.
  EXPECT_EQ(user->client->enableOrderConfirmationMailForCancellations, true);
  EXPECT_EQ(user->client->enableOrderConfirmationMailForChanges, false);
  EXPECT_EQ(user->client->enableOrderConfirmationMailForOrders, true);
  // The stored settings are read back as text, which shows that the new flags were saved and not
  // just set in memory.
  auto saved = Json::parse(savedText());
  EXPECT_EQ(saved["users"][0]["client"]["enableOrderConfirmationMailForCancellations"], true);
  // One event for each of the two successful calls, both for the same customer.
  EXPECT_EQ(authenticated, (std::vector<std::string>{kCustomer, kCustomer}));
}

TEST_F(AccountTest, OrderConfirmationFailureLeavesFlagsUnchanged) {
  auto user = signedInCustomer();
  answer("set.caller.order.confirmation.mail.settings",
         [](const Ctx&, Reply r) { r->error("wamp.error.runtime_error"); });
  auto done = service.setOrderConfirmationMailSettings(true, true, true);
  clock.drain();
  ASSERT_TRUE(done.hasError());
  // The flags were never set, so after the failure they must still be absent, which is different
  // from false.
  EXPECT_FALSE(user->client->enableOrderConfirmationMailForOrders.has_value());
}

TEST_F(AccountTest, ChangeClientGroupSendsItsThreeArguments) {
  auto user = signedInCustomer();
  // The three values are sent under the backend's own argument names, with the hint as the last
  // one.
  await(service.changeClientGroup(user, true, std::string("group/8"), std::string("Bitte")));
  Json expected = {{"cancelContractOnClientGroupUpgrade", true},
                   {"upgradeToClientGroupId", "group/8"},
                   {"upgradeClientGroupHint", "Bitte"}};
  EXPECT_EQ(lastKwargs["set.caller.upgrade.client.group"].dump(), expected.dump());
}

TEST_F(AccountTest, ForgottenMailsAnswerSuccessAndLeaveOutAnEmptyLanguage) {
  EXPECT_TRUE(await(service.sendPasswordForgottenMail("4711", Tenant::orv, "")));
  EXPECT_EQ(publicCalls.back().procedure, "public.send.password.forgotten");
  // An empty language is left out altogether: the arguments hold the number alone, not a
  // "language" key with empty text.
  EXPECT_EQ(publicCalls.back().kwargs.dump(), R"({"number":"4711"})");
  EXPECT_TRUE(await(service.sendCustomerNumberForgottenMail("a@b.example", Tenant::orv, "en")));
  EXPECT_EQ(publicCalls.back().procedure, "public.send.customer.number.forgotten");
  EXPECT_EQ(publicCalls.back().kwargs.dump(), R"({"email":"a@b.example","language":"en"})");
  // An answer without success gives false.
  publicAnswer = Json{{"success", false}, {"error-code", 111}};
  EXPECT_FALSE(await(service.sendPasswordForgottenMail("4711", Tenant::orv, "de")));
  publicFails = true;
  // A call that fails outright also ends in false; await would otherwise meet the error.
  EXPECT_FALSE(await(service.sendCustomerNumberForgottenMail("a@b.example", Tenant::orv, "")));
}

TEST_F(AccountTest, CheckVersionSendsIdentifierAndShortVersionAndNeverFails) {
  // The version text in the body counts as update information although success is false.
  publicAnswer = Json{{"success", false}, {"body", {{"version", "2.0.0"}}}};
  auto status = await(service.checkVersion(Tenant::orv));
  EXPECT_TRUE(status.hasUpdateInformation());
  ASSERT_EQ(publicCalls.size(), 1u);
  EXPECT_EQ(publicCalls.back().procedure, "public.check.endpoint");
  EXPECT_EQ(publicCalls.back().kwargs["identifier"], "app-mensalo");
  auto version = publicCalls.back().kwargs["version"].get<std::string>();
  EXPECT_FALSE(version.empty());
  // Only the part without a hyphen may be sent: "1.2.3" would pass and "1.2.3-4" would not.
  EXPECT_EQ(version.find('-'), std::string::npos);
  publicFails = true;
  // A failed call yields an ordinary status without success, update information or error code, so
  // callers need no error handling for it.
  status = await(service.checkVersion(Tenant::orv));
  EXPECT_FALSE(status.success);
  EXPECT_FALSE(status.hasUpdateInformation());
  EXPECT_FALSE(status.errorCode);
}

// One input map with the three values expected from reading it; an absent errorCode means that
// none may be reported.
struct VersionCase {
  const char* name;
  Json map;
  bool success;
  bool update;
  std::optional<std::int64_t> errorCode;
};

TEST(CheckVersionStatusTest, FromRequestMap) {
  // Update information is expected only if success is false, no error code is given and the body
  // holds at least one text that is not empty. Thus version "2.0.0" counts, while the number 2,
  // empty texts and a message next to error code 110 do not. An input that is not a map gives an
  // empty status instead of an exception.
  const std::vector<VersionCase> cases = {
      {"status 200", {{"success", true}, {"body", {{"version", "9"}}}}, true, false, {}},
      {"version text", {{"success", false}, {"body", {{"version", "2.0.0"}}}}, false, true, {}},
      {"title only", {{"success", false}, {"body", {{"title", "Update"}}}}, false, true, {}},
      {"empty texts",
       {{"success", false}, {"body", {{"title", ""}, {"message", ""}}}},
       false,
       false,
       {}},
      {"number is no text", {{"success", false}, {"body", {{"version", 2}}}}, false, false, {}},
      {"socket error", {{"success", false}, {"error-code", 111}}, false, false, 111},
      {"socket error with body",
       {{"success", false}, {"error-code", 110}, {"body", {{"message", "x"}}}},
       false,
       false,
       110},
      {"not a map", Json::array(), false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto status = CheckVersionStatus::fromRequestMap(c.map);
    EXPECT_EQ(status.success, c.success);
    EXPECT_EQ(status.hasUpdateInformation(), c.update);
    EXPECT_EQ(status.errorCode, c.errorCode);
  }
  // Each link is read by itself: the number given for iosLink leaves that field empty and does not
  // disturb the other three.
  auto full = CheckVersionStatus::fromRequestMap({{"success", false},
                                                  {"body",
                                                   {{"linuxLink", "https://l.example"},
                                                    {"windowsLink", "https://w.example"},
                                                    {"webLink", "https://x.example"},
                                                    {"iosLink", 1}}}});
  EXPECT_EQ(full.linuxLink, "https://l.example");
  EXPECT_EQ(full.windowsLink, "https://w.example");
  EXPECT_EQ(full.webLink, "https://x.example");
  EXPECT_FALSE(full.iosLink);
}

}  // namespace
}  // namespace mensalo

/*
 * Checks when the push service really calls the backend, by counting the register and unregister
 * calls that arrive. The sending tests sign a customer in, switch push on for the profile and feed
 * tokens through one helper that runs the clock until the work is done. Whether a token goes out
 * depends on the signature and time the service keeps of its last registration, so the order of
 * the calls within a test matters.
 */
#include <gtest/gtest.h>

#include "src/services/push_service.h"
#include "tests/services/auth/auth_fixture.h"

namespace mensalo {
namespace {

class PushServiceTest : public testing::AuthFixture {
 protected:
  PushServiceTest() {
    answer("notification.register", [this](const Ctx&, Reply r) {
      if (registerFails) {
        r->error("wamp.error.runtime_error");
      } else {
        r->result();
      }
    });
    answer("notification.unregister", [](const Ctx&, Reply r) { r->result(); });
  }

  // Passes no widget and asks for no feedback. The clock is drained before the check, so the
  // caller can count backend calls right after this returns.
  void handle(const std::string& token) {
    auto done = push.handleNewToken(nullptr, settings, token, false);
    clock.drain();
    EXPECT_TRUE(done.isReady());
  }

  PushService push{service};
  bool registerFails = false;
};

TEST_F(PushServiceTest, WithoutPushPlatformNothingReachesTheBackend) {
  auto user = signedInCustomer();
  settings->setPushNotificationForUser(*user, true);
  // Planted leftovers of an earlier registration: they must be gone at the end although no call
  // went out.
  push.lastRegistrationSignature = "old";
  push.lastRegistrationTime = 1;
  EXPECT_FALSE(push.firebaseReady());
  EXPECT_FALSE(await(push.setup(nullptr, settings)));
  EXPECT_FALSE(await(push.enable(nullptr, settings, true)));
  await(push.registerInstallation(nullptr, settings, true));
  push.addMessageHandling(nullptr);
  await(push.unregister(nullptr, settings, true));
  EXPECT_FALSE(push.lastRegistrationSignature);
  EXPECT_FALSE(push.lastRegistrationTime);
  EXPECT_EQ(callCount("notification.register"), 0u);
  EXPECT_EQ(callCount("notification.unregister"), 0u);
}

TEST_F(PushServiceTest, RegistrationArgumentsFollowTheProfiles) {
  auto withClient = profile(kCustomer, "k");
  withClient->client = Client();
  // Of "12/34" just the part before the slash is sent, while the company id keeps its slash. The
  // profile without client and company data is sent with its user alone, and the one without the
  // push setting is left out.
  withClient->client->costCenterId = "12/34";
  withClient->companyData = CompanyData();
  withClient->companyData->id = "company/1";
  auto bare = profile(kSecond, "k");
  auto noPush = profile(kThird, "k");
  settings->users = {withClient, bare, noPush};
  settings->setPushNotificationForUser(*withClient, true);
  settings->setPushNotificationForUser(*bare, true);
  Json expected = {{"uuid", "install-1"},
                   {"registrationId", "token-1"},
                   {"registrationType", "FCM"},
                   {"registrationSchemaVersion", 3},
                   {"profiles",
                    {{{"user", "4711"}, {"costCenterId", "12"}, {"companyDataId", "company/1"}},
                     {{"user", "4712"}}}}};
  EXPECT_EQ(PushService::registrationArguments(*settings, "token-1").dump(), expected.dump());
}

TEST_F(PushServiceTest, SameRegistrationIsSentOnceWithinThirtyDays) {
  auto user = signedInCustomer();
  settings->setPushNotificationForUser(*user, true);
  handle("token-1");
  handle("token-1");
  EXPECT_EQ(callCount("notification.register"), 1u);
  // One millisecond short of the resend period the call is still held back; the single millisecond
  // added below makes it due. A changed token does not wait for the period.
  clock.setNow(clock.now() + PushService::kResendAfterMs - 1);
  handle("token-1");
  EXPECT_EQ(callCount("notification.register"), 1u);
  clock.setNow(clock.now() + 1);
  handle("token-1");
  EXPECT_EQ(callCount("notification.register"), 2u);
  handle("token-2");
  EXPECT_EQ(callCount("notification.register"), 3u);
  // A clock set back counts as due.
  clock.setNow(clock.now() - 1000);
  handle("token-2");
  EXPECT_EQ(callCount("notification.register"), 4u);
}

// Takes the obstacles one at a time: no profile with push, an empty token, a lost connection. As
// the count stays at zero, none of these can pass merely as a repeat of an earlier registration.
TEST_F(PushServiceTest, NothingIsSentWithoutPushProfilesTokenOrSession) {
  auto user = signedInCustomer();
  handle("token-1");
  settings->setPushNotificationForUser(*user, true);
  handle("");
  EXPECT_EQ(callCount("notification.register"), 0u);
  router->dropConnections(std::nullopt);
  clock.drain();
  handle("token-1");
  EXPECT_EQ(callCount("notification.register"), 0u);
}

TEST_F(PushServiceTest, FailedRegistrationIsTriedAgainNextTime) {
  auto user = signedInCustomer();
  settings->setPushNotificationForUser(*user, true);
  registerFails = true;
  handle("token-1");
  // A failed call leaves no signature behind. With one, the same token would count as already sent
  // and the second attempt would not take place.
  EXPECT_FALSE(push.lastRegistrationSignature);
  registerFails = false;
  handle("token-1");
  EXPECT_EQ(callCount("notification.register"), 2u);
  EXPECT_TRUE(push.lastRegistrationSignature);
}

}  // namespace
}  // namespace mensalo

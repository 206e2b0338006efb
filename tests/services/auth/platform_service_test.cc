/*
 * Checks how profiles and settings entries handed over as JSON text are merged into a settings
 * record, and when the migration counts as complete. Tests call init or pass an argument to
 * receive, which lets the service finish on a virtual clock and tells whether it failed. They then
 * look at the record, at the fake storage and at the records emitted on completion. The failing
 * inputs shown here also emit the record, but they leave the migration open and write nothing.
 */
#include <gtest/gtest.h>

#include "mensalo/async/virtual_clock.h"
#include "src/services/platform_service.h"
#include "src/services/settings_service.h"
#include "tests/services/settings/fake_secure_storage.h"

namespace mensalo {
namespace {

class PlatformServiceTest : public ::testing::Test {
 protected:
  // Handles one call and answers whether it failed.
  bool receive(const Json& argument) {
    auto done = service.receiveProfiles(settings, argument);
    clock.drain();
    EXPECT_TRUE(done.isReady());
    // A failure is read from the future rather than thrown, so tests can expect either outcome.
    return done.hasError();
  }

  VirtualClock clock;
  testing::FakeSecureStorage storage;
  SettingsService settingsService;
  PlatformService service{settingsService};
  std::shared_ptr<Settings> settings = std::make_shared<Settings>(std::string("install-1"));
  std::vector<std::shared_ptr<Settings>> emitted;
  // Declared last because its initializer needs the service, and its listener writes into emitted.
  Subscription subscription = service.onMigrationComplete().listen(
      [this](const std::shared_ptr<Settings>& s) { emitted.push_back(s); });
};

TEST_F(PlatformServiceTest, WithoutNativeSideTheFirstStoredProfileCompletesTheMigration) {
  auto first = service.init(settings);
  clock.drain();
  EXPECT_TRUE(first.isReady());
  // Without a profile, init ends normally but leaves the flag unset and storage unwritten. The
  // second call, with one profile in the record, sets and saves the flag.
  EXPECT_FALSE(settings->userMigrationComplete);
  EXPECT_EQ(storage.count("write settings"), 0u);
  settings->users.push_back(std::make_shared<User>(UserArgs{.username = "4711"}));
  auto second = service.init(settings);
  clock.drain();
  EXPECT_TRUE(settings->userMigrationComplete);
  EXPECT_TRUE(Json::parse(storage.values["settings"])["userMigrationComplete"]);
}

TEST_F(PlatformServiceTest, ProfilesAndSettingsEntriesAreTakenOver) {
  // 43 characters and one "=" make 11 groups of four, and 11 * 3 - 1 = 32 bytes. The profile with
  // this password keeps its salt, while the one with the password "typed" loses it.
  std::string key = std::string(43, 'A') + "=";  // 32 bytes in Base64
  Json elements = Json::array({
      {{"username", 4711},
       {"password", key},
       {"salt", "s1"},
       {"rememberMe", true},
       {"costCenterId", "12/34"},
       {"firstName", "Ada"},
       {"lastName", "Lovelace"}},
      {{"username", "4712"}, {"password", "typed"}, {"salt", "s2"}, {"rememberMe", "yes"}},
      {{"key", "rememberMe"}, {"value", {{"rememberMe", true}}}},
      {{"key", "cartHint"}, {"value", {{"value", nullptr}}}},
      {{"key", "pushNotification"}, {"value", {{"value", true}}}},
  });
  // A profile already in the record stays in front, so the two handed over are found at index 1
  // and 2.
  settings->users.push_back(std::make_shared<User>(UserArgs{.username = "1000"}));
  EXPECT_FALSE(receive(elements.dump()));
  ASSERT_EQ(settings->users.size(), 3u);
  const auto& ada = settings->users[1];
  // The username came in as the number 4711 and is stored as text.
  EXPECT_EQ(ada->username, "4711");
  EXPECT_EQ(ada->salt, "s1");
  EXPECT_EQ(ada->rememberMe, true);
  EXPECT_EQ(ada->client->costCenterId, "12/34");
  EXPECT_EQ(ada->client->vCard->names.at(0).surname, "Lovelace");
  EXPECT_FALSE(settings->users[2]->salt);
  // The text "yes" is no boolean, so it counts as false and does not fail the whole list.
  EXPECT_EQ(settings->users[2]->rememberMe, false);
  EXPECT_TRUE(settings->rememberMe);
  // A null value is read as false here, not as an error.
  EXPECT_FALSE(settings->cartHint);
  // One entry switches notifications on for three profiles, including the one that was there
  // before.
  EXPECT_EQ(settings->pushNotificationUsers().size(), 3u);
  EXPECT_TRUE(settings->userMigrationComplete);
  ASSERT_EQ(emitted.size(), 1u);
  EXPECT_EQ(emitted[0], settings);
}

TEST_F(PlatformServiceTest, RememberMeEntryWithOnlyValueSetsItFalse) {
  // Starts as true so that the change shows. This entry is read from its inner "rememberMe" field:
  // with just "value" present the result is false, without a failure.
  settings->rememberMe = true;
  EXPECT_FALSE(
      receive(Json::array({{{"key", "rememberMe"}, {"value", {{"value", true}}}}}).dump()));
  EXPECT_FALSE(settings->rememberMe);
}

TEST_F(PlatformServiceTest, EmptyListCompletesWithoutProfiles) {
  EXPECT_FALSE(receive("[]"));
  EXPECT_TRUE(settings->userMigrationComplete);
  EXPECT_TRUE(settings->users.empty());
  EXPECT_EQ(emitted.size(), 1u);
}

TEST_F(PlatformServiceTest, FailuresEmitTheRecordAndLeaveTheMigrationIncomplete) {
  // The first case passes an object where a text is expected. The others are texts that fail at a
  // later step: parsing, the element type, the entry's value map or the value's type.
  const std::vector<std::pair<const char*, Json>> cases = {
      {"map instead of text", Json{{"username", "4711"}}},
      {"no JSON", "[{"},
      {"element no map", "[1]"},
      {"entry without value map", R"([{"key": "cartHint"}])"},
      {"value no boolean", R"([{"key": "orderWithoutCart", "value": {"value": "yes"}}])"},
  };
  for (const auto& [name, argument] : cases) {
    SCOPED_TRACE(name);
    // The cases share one service and one record, so the list is emptied to prove that each
    // failure emits exactly once.
    emitted.clear();
    EXPECT_TRUE(receive(argument));
    EXPECT_EQ(emitted.size(), 1u);
    EXPECT_FALSE(settings->userMigrationComplete);
  }
  EXPECT_EQ(storage.count("write settings"), 0u);
}

TEST_F(PlatformServiceTest, AfterCompletionNoProfilesAreAddedButEntriesStillApply) {
  settings->userMigrationComplete = true;
  // The two elements are treated differently once the migration is complete: the profile is
  // skipped without an error, and the settings entry is applied.
  EXPECT_FALSE(receive(Json::array({{{"username", "4711"}},
                                    {{"key", "orderWithoutCart"}, {"value", {{"value", true}}}}})
                           .dump()));
  EXPECT_TRUE(settings->users.empty());
  EXPECT_TRUE(settings->orderWithoutCart);
}

}  // namespace
}  // namespace mensalo

/*
 * Drives the settings service against an in-memory store, with a virtual clock as the loop, so
 * that tests decide when replies arrive. A test seeds raw text or starts from a new record,
 * changes the record in place, saves it and compares stored text, recorded calls and emitted
 * objects. The store's failure switches act when a call arrives and its hold switch when a reply
 * is posted, so the order of switching, saving and draining matters.
 */
#include <gtest/gtest.h>

#include "mensalo/async/virtual_clock.h"
#include "src/services/settings_service.h"
#include "tests/services/settings/fake_secure_storage.h"

namespace mensalo {
namespace {

using testing::FakeSecureStorage;

class SettingsServiceTest : public ::testing::Test {
 protected:
  // value() throws when the future holds an error, so tests that expect a failure drain the clock
  // themselves instead of using this.
  template <typename T>
  T await(const Future<T>& future) {
    clock.drain();
    EXPECT_TRUE(future.isReady());
    return future.value();
  }

  std::shared_ptr<Settings> load() { return await(service.getSettings()); }

  VirtualClock clock;
  FakeSecureStorage storage;
  SettingsService service;
};

TEST_F(SettingsServiceTest, NothingStoredGivesNewRecordsAndWritesNothing) {
  auto first = load();
  auto second = load();
  ASSERT_TRUE(first->installationUuid && second->installationUuid);
  EXPECT_EQ(first->installationUuid->size(), 36u);
  // Two loads with nothing saved between them give two ids, so an unsaved new record is not
  // remembered.
  EXPECT_NE(*first->installationUuid, *second->installationUuid);
  EXPECT_FALSE(first->initialPushPermissionPromptHandled);
  EXPECT_EQ(storage.count("write settings"), 0u);
  EXPECT_TRUE(storage.values.empty());
}

TEST_F(SettingsServiceTest, SavedRecordLoadsBackAndIsEmittedAsTheSameObject) {
  auto settings = load();
  settings->languageCode = "de";
  settings->users.push_back(std::make_shared<User>(UserArgs{.username = "4711"}));
  std::vector<std::shared_ptr<Settings>> emitted;
  auto subscription = service.onChange().listen([&](const auto& s) { emitted.push_back(s); });
  await(service.saveSettings(settings));
  ASSERT_EQ(emitted.size(), 1u);
  EXPECT_EQ(emitted[0], settings);
  EXPECT_EQ(storage.values["settings"], settings->toMap().dump());

  // A second service has no record in memory, so what it loads can only come from the stored text.
  SettingsService fresh;
  auto loaded = await(fresh.getSettings());
  EXPECT_EQ(loaded->installationUuid, settings->installationUuid);
  EXPECT_EQ(loaded->languageCode, "de");
  ASSERT_EQ(loaded->users.size(), 1u);
  EXPECT_EQ(loaded->users[0]->username, "4711");
}

// The stored text differs from the service's own dump at least in spacing, so a comparison with
// the raw text would see a change and write. The save has to compare with the text of the record
// as it was read.
TEST_F(SettingsServiceTest, UnchangedRecordWritesNothingEvenWhenStoredTextDiffers) {
  storage.values["settings"] = R"({ "cartHint" : false,  "installationUuid": "abc" })";
  auto settings = load();
  EXPECT_EQ(settings->installationUuid, "abc");
  EXPECT_FALSE(settings->cartHint);
  int emitted = 0;
  auto subscription = service.onChange().listen([&](const auto&) { ++emitted; });
  await(service.saveSettings(settings));
  EXPECT_EQ(storage.count("write settings"), 0u);
  EXPECT_EQ(emitted, 0);

  settings->cartHint = true;
  await(service.saveSettings(settings));
  EXPECT_EQ(storage.count("write settings"), 1u);
  EXPECT_EQ(emitted, 1);
  await(service.saveSettings(settings));
  EXPECT_EQ(storage.count("write settings"), 1u);
}

TEST_F(SettingsServiceTest, StalePushNamesAreDroppedOnReadButStayStoredUntilAChange) {
  const std::string stored =
      R"({"users":[{"username":"4711"}],"pushNotificationUsernames":["4711","9999"]})";
  storage.values["settings"] = stored;
  auto settings = load();
  EXPECT_EQ(settings->pushNotificationUsernames, std::vector<std::string>{"4711"});
  // No user is called 9999, so the name is dropped on read. The last saved text already lacks it,
  // which makes the first save a no-op and leaves the stored text alone; the theme change then
  // writes the whole record without it.
  EXPECT_EQ(service.lastSavedJson()->find("9999"), std::string::npos);
  await(service.saveSettings(settings));
  EXPECT_EQ(storage.values["settings"], stored);
  settings->themeMode = "dark";
  await(service.saveSettings(settings));
  EXPECT_EQ(storage.values["settings"].find("9999"), std::string::npos);
}

struct UnreadableCase {
  const char* name;
  const char* stored;
};

TEST_F(SettingsServiceTest, UnreadableTextIsKeptBeforeTheNewRecordReplacesIt) {
  // The last two are valid JSON objects, yet one value of the wrong type is enough to make the
  // whole text count as unreadable.
  const UnreadableCase cases[] = {
      {"list", "[1, 2]"},
      {"not json", "{\"users\": "},
      {"wrong type", R"({"users": [5], "languageCode": "de"})"},
      {"strict key", R"({"cartHint": "no"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // This store replaces the fixture's as the current channel, and its destructor leaves none
    // set, so each pass needs its own.
    FakeSecureStorage local;
    SettingsService fresh;
    local.values["settings"] = c.stored;
    auto settings = await(fresh.getSettings());
    EXPECT_TRUE(settings->users.empty());
    EXPECT_EQ(settings->installationUuid->size(), 36u);
    // Reading changes nothing.
    EXPECT_EQ(local.values["settings"], c.stored);
    EXPECT_EQ(local.values.count("settings.unreadable"), 0u);

    await(fresh.saveSettings(settings));
    EXPECT_EQ(local.values["settings.unreadable"], c.stored);
    EXPECT_EQ(local.values["settings"], settings->toMap().dump());
    // Only the first replacing write keeps a copy.
    settings->themeMode = "light";
    // A second copy would overwrite the kept text with the record written by the first save.
    await(fresh.saveSettings(settings));
    EXPECT_EQ(local.count("write settings.unreadable"), 1u);
  }
}

TEST_F(SettingsServiceTest, FailedReadIsNotTakenForAnEmptyStore) {
  storage.values["settings"] = R"({"users":[{"username":"4711","password":"secret"}]})";
  storage.failReads = true;
  auto settings = load();
  EXPECT_TRUE(settings->users.empty());

  // The keyring is still away when saving: the save fails and the stored profiles stay.
  auto failed = service.saveSettings(settings);
  clock.drain();
  ASSERT_TRUE(failed.hasError());
  // Only reads are switched to fail and a write would succeed, so the error has to come from
  // reading the store again before writing.
  EXPECT_EQ(storage.count("write settings"), 0u);

  // Back again: the stored text is kept aside before the new record is written.
  storage.failReads = false;
  await(service.saveSettings(settings));
  EXPECT_NE(storage.values["settings.unreadable"].find("4711"), std::string::npos);
  EXPECT_EQ(storage.values["settings"], settings->toMap().dump());
}

TEST_F(SettingsServiceTest, FailedWriteReachesTheCallerAndTheNextSaveWritesAgain) {
  auto settings = load();
  int emitted = 0;
  auto subscription = service.onChange().listen([&](const auto&) { ++emitted; });
  storage.failWrites = true;
  auto failed = service.saveSettings(settings);
  clock.drain();
  ASSERT_TRUE(failed.hasError());
  EXPECT_THROW(failed.value(), PlatformException);
  EXPECT_FALSE(service.lastSavedJson().has_value());
  EXPECT_EQ(emitted, 0);

  storage.failWrites = false;
  await(service.saveSettings(settings));
  // The fake records a call before it decides to fail it, so the failed attempt is one of the two.
  EXPECT_EQ(storage.count("write settings"), 2u);
  EXPECT_EQ(emitted, 1);
}

TEST_F(SettingsServiceTest, SavesCompleteInCallOrder) {
  auto settings = load();
  settings->themeMode = "dark";
  storage.hold = true;
  auto first = service.saveSettings(settings);
  // Both saves get the same object, so the first has to take its text before this change. If both
  // carried "light", the second would count as unchanged and there would be no second write.
  settings->themeMode = "light";
  auto second = service.saveSettings(settings);
  clock.drain();
  // The second write starts only after the first has completed.
  EXPECT_EQ(storage.count("write settings"), 1u);
  ASSERT_TRUE(storage.release());
  clock.drain();
  EXPECT_TRUE(first.isReady());
  EXPECT_EQ(storage.count("write settings"), 2u);
  while (storage.release())
    clock.drain();
  EXPECT_TRUE(second.isReady());
  EXPECT_NE(storage.values["settings"].find("\"light\""), std::string::npos);
  EXPECT_NE(service.lastSavedJson()->find("\"light\""), std::string::npos);

  // Saving the light record again is a no-op.
  storage.hold = false;
  await(service.saveSettings(settings));
  EXPECT_EQ(storage.count("write settings"), 2u);
}

TEST_F(SettingsServiceTest, ASaveQueuedBehindAFailedOneStillRuns) {
  auto settings = load();
  storage.failWrites = true;
  storage.hold = true;
  settings->themeMode = "dark";
  auto first = service.saveSettings(settings);
  // The fake chooses failure when the write arrives, so the first write must reach it before
  // failWrites is cleared. Its held reply stays a failure.
  clock.drain();
  settings->themeMode = "light";
  auto second = service.saveSettings(settings);
  storage.failWrites = false;
  while (storage.release())
    clock.drain();
  EXPECT_TRUE(first.hasError());
  EXPECT_TRUE(second.hasValue());
  EXPECT_NE(storage.values["settings"].find("\"light\""), std::string::npos);
}

}  // namespace
}  // namespace mensalo

/*
 * Saves and loads the settings record through the real plug-in, so the tests need a reachable
 * keyring. Calls go from the service through the current invoker and the test messenger to the
 * plug-in, and the replies come back while the GLib main context is iterated. The helper reads and
 * the seeding write go straight to the messenger, so they show and set what is stored without the
 * service's own handling.
 */
#include <gtest/gtest.h>

#include <glib.h>

#include "mensalo/embedding/channel_names.h"
#include "mensalo/plugins/arguments.h"
#include "mensalo/secure_storage/secure_storage.h"
#include "src/channels/platform_channel.h"
#include "src/services/settings_service.h"
#include "test_messenger.h"

namespace mensalo {
namespace {

using embedding::channels::kSecureStorage;

// The settings record through the real secure-storage plug-in and the desktop's keyring, under a
// schema of its own so that parallel tests never meet.
class SettingsKeyringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gchar* uuid = g_uuid_string_random();
    schema_ = std::string("org.example.mensalo.SettingsTest.") + uuid;
    g_free(uuid);
    plugins::installHandler(registrar_.messenger(), kSecureStorage,
                            std::make_shared<plugins::SecureStoragePlugin>(schema_));
    invoker_ = std::make_unique<MessengerChannelInvoker>(registrar_.messenger());
    ChannelInvoker::setCurrent(invoker_.get());
  }
  void TearDown() override {
    // Keyring entries can outlive the process, so what readAll reports is deleted one by one. The
    // loop walks the reply's own list, which the deletions do not change.
    auto all = plugins::plugin_test::callAndWait(*registrar_.messenger(), kSecureStorage, "readAll",
                                                 Json::object());
    if (all.kind == embedding::MethodResponse::Kind::success) {
      for (const auto& [key, value] : all.result.items()) {
        plugins::plugin_test::callAndWait(*registrar_.messenger(), kSecureStorage, "delete",
                                          {{"key", key}});
      }
    }
    // The invoker dies with the fixture, so the global pointer to it must be cleared first.
    ChannelInvoker::setCurrent(nullptr);
  }

  template <typename T>
  static void await(const Future<T>& future) {
    // Each iteration blocks until the keyring's D-Bus reply or our idle work arrives.
    for (int i = 0; i < 100000 && !future.isReady(); ++i)
      g_main_context_iteration(nullptr, TRUE);
    // A failed ASSERT leaves only this helper, not the calling test.
    ASSERT_TRUE(future.isReady());
  }

  Json stored(const std::string& key) {
    auto r = plugins::plugin_test::callAndWait(*registrar_.messenger(), kSecureStorage, "read",
                                               {{"key", key}});
    // ASSERT cannot be used in a function that returns a value, so the result is returned even
    // after a failure.
    EXPECT_EQ(r.kind, embedding::MethodResponse::Kind::success) << r.code << " " << r.message;
    return r.result;
  }

  std::string schema_;
  plugins::plugin_test::TestRegistrar registrar_;
  std::unique_ptr<MessengerChannelInvoker> invoker_;
};

TEST_F(SettingsKeyringTest, SavedRecordLoadsBackInANewServiceWithTheSameText) {
  std::string savedText;
  {
    SettingsService service;
    auto loaded = service.getSettings();
    await(loaded);
    auto settings = loaded.value();
    ASSERT_TRUE(settings->installationUuid.has_value()) << "a new record gets an installation id";
    settings->languageCode = "uk";
    settings->themeMode = "dark";
    auto saved = service.saveSettings(settings);
    await(saved);
    ASSERT_TRUE(saved.hasValue());
    savedText = stored(SettingsService::kSettingsKey).get<std::string>();
    EXPECT_EQ(Json::parse(savedText)["languageCode"], "uk");
  }

  // The first service is gone by now, so this record can only come from the keyring.
  SettingsService second;
  auto again = second.getSettings();
  await(again);
  auto settings = again.value();
  EXPECT_EQ(settings->languageCode, "uk");
  EXPECT_EQ(settings->themeMode, "dark");
  EXPECT_EQ(settings->toMap().dump(), Json::parse(savedText).dump());
}

TEST_F(SettingsKeyringTest, UnreadableStoredTextIsKeptBeforeANewRecordReplacesIt) {
  // Seeded straight through the plug-in, under the literal key that the service is expected to
  // read.
  auto w = plugins::plugin_test::callAndWait(*registrar_.messenger(), kSecureStorage, "write",
                                             {{"key", "settings"}, {"value", "{not json"}});
  ASSERT_EQ(w.kind, embedding::MethodResponse::Kind::success);

  SettingsService service;
  auto loaded = service.getSettings();
  await(loaded);
  auto settings = loaded.value();
  settings->languageCode = "fr";
  auto saved = service.saveSettings(settings);
  await(saved);
  ASSERT_TRUE(saved.hasValue());

  // The old text is kept character for character, while the new record goes under the main key.
  EXPECT_EQ(stored(SettingsService::kUnreadableSettingsKey), "{not json");
  EXPECT_EQ(Json::parse(stored(SettingsService::kSettingsKey).get<std::string>())["languageCode"],
            "fr");
}

}  // namespace
}  // namespace mensalo

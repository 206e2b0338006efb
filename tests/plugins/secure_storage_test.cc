/*
 * Drives the secure storage plugin through its channel against the keyring of the running session
 * and checks what is stored, found and refused. The fixture registers the plugin under a fresh
 * schema; call gives the raw reply, while ok also expects success and returns the value. TearDown
 * reads back what is left and deletes it key by key, so a test need not clean up its own schema. A
 * Secret Service must be reachable for these tests to pass.
 */
#include <gmock/gmock.h>

#include "mensalo/embedding/channel_names.h"
#include "mensalo/plugins/arguments.h"
#include "mensalo/secure_storage/secure_storage.h"
#include "test_messenger.h"

namespace mensalo::plugins {
namespace {

using embedding::Json;
using embedding::MethodResponse;

// Each test stores under a schema of its own, so tests running side by side in the same keyring
// never see each other's items.
std::string freshSchemaName() {
  gchar* uuid = g_uuid_string_random();
  std::string name = std::string("org.example.mensalo.Test.") + uuid;
  g_free(uuid);
  return name;
}

class SecureStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installHandler(registrar.messenger(), embedding::channels::kSecureStorage,
                   std::make_shared<SecureStoragePlugin>(schemaName));
  }
  void TearDown() override {
    // Without a list there is nothing to delete by. Failures here are not reported, so the test
    // keeps its own result.
    auto all = call("readAll", Json::object());
    if (all.kind != MethodResponse::Kind::success) return;
    for (const auto& [key, value] : all.result.items())
      call("delete", {{"key", key}});
  }
  MethodResponse call(const std::string& method, Json arguments) {
    return plugin_test::callAndWait(*registrar.messenger(), embedding::channels::kSecureStorage,
                                    method, std::move(arguments));
  }
  Json ok(const std::string& method, Json arguments) {
    auto response = call(method, std::move(arguments));
    // A non-fatal check, so after a failed call the test goes on with whatever result the reply
    // holds.
    EXPECT_EQ(response.kind, MethodResponse::Kind::success)
        << method << ": " << response.code << " " << response.message;
    return response.result;
  }

  // Made anew for each test, because GoogleTest builds a new fixture object per test.
  std::string schemaName = freshSchemaName();
  plugin_test::TestRegistrar registrar;
};

TEST_F(SecureStorageTest, AKeyNeverWrittenReadsAsNoValue) {
  // Null means the key is absent; a stored empty text is a value of its own.
  EXPECT_TRUE(ok("read", {{"key", "settings"}}).is_null());
  EXPECT_EQ(ok("readAll", Json::object()), Json::object());
}

TEST_F(SecureStorageTest, WriteReadOverwriteAndDelete) {
  EXPECT_TRUE(ok("write", {{"key", "settings"}, {"value", "{\"a\":1}"}}).is_null());
  EXPECT_EQ(ok("read", {{"key", "settings"}}), "{\"a\":1}");

  ok("write", {{"key", "settings"}, {"value", "{\"a\":2}"}});
  EXPECT_EQ(ok("read", {{"key", "settings"}}), "{\"a\":2}");
  // An overwrite replaces the item instead of adding a second one.
  EXPECT_EQ(ok("readAll", Json::object()), (Json{{"settings", "{\"a\":2}"}}));

  EXPECT_TRUE(ok("delete", {{"key", "settings"}}).is_null());
  EXPECT_TRUE(ok("read", {{"key", "settings"}}).is_null());
  // Deleting what is not there is no failure.
  EXPECT_TRUE(ok("delete", {{"key", "settings"}}).is_null());
}

TEST_F(SecureStorageTest, ReadAllGivesEveryKeyWithItsValue) {
  ok("write", {{"key", "settings"}, {"value", "one"}});
  ok("write", {{"key", "other"}, {"value", ""}});
  ok("write", {{"key", "ünïcödé ключ"}, {"value", "Grüße – 😀"}});
  Json all = ok("readAll", Json::object());
  EXPECT_EQ(all.size(), 3u);
  EXPECT_EQ(all["settings"], "one");
  EXPECT_EQ(all["other"], "");
  EXPECT_EQ(all["ünïcödé ключ"], "Grüße – 😀");
  EXPECT_EQ(ok("read", {{"key", "ünïcödé ключ"}}), "Grüße – 😀");
}

TEST_F(SecureStorageTest, KeysAreExactNotPatterns) {
  ok("write", {{"key", "settings"}, {"value", "v"}});
  // A change of case, a prefix and a wildcard must each find nothing.
  EXPECT_TRUE(ok("read", {{"key", "Settings"}}).is_null());
  EXPECT_TRUE(ok("read", {{"key", "setting"}}).is_null());
  EXPECT_TRUE(ok("read", {{"key", "*"}}).is_null());
}

TEST_F(SecureStorageTest, ALongTextSurvivesWhole) {
  std::string value;
  // 20000 letters cycling through a to z (index 26 is 'a' again), so the comparison covers content
  // as well as length.
  for (int i = 0; i < 20000; ++i)
    value += static_cast<char>('a' + i % 26);
  ok("write", {{"key", "settings"}, {"value", value}});
  EXPECT_EQ(ok("read", {{"key", "settings"}}), value);
}

TEST_F(SecureStorageTest, ItemsOfAnotherSchemaStayInvisible) {
  plugin_test::TestRegistrar otherRegistrar;
  const std::string otherSchema = freshSchemaName();
  installHandler(otherRegistrar.messenger(), embedding::channels::kSecureStorage,
                 std::make_shared<SecureStoragePlugin>(otherSchema));
  auto other = [&](const std::string& method, Json arguments) {
    return plugin_test::callAndWait(*otherRegistrar.messenger(),
                                    embedding::channels::kSecureStorage, method,
                                    std::move(arguments));
  };
  ASSERT_EQ(other("write", {{"key", "settings"}, {"value", "foreign"}}).kind,
            MethodResponse::Kind::success);

  EXPECT_TRUE(ok("read", {{"key", "settings"}}).is_null());
  EXPECT_EQ(ok("readAll", Json::object()), Json::object());
  // Same key, own schema: there is nothing to delete here, and the foreign item must survive.
  ok("delete", {{"key", "settings"}});
  EXPECT_EQ(other("read", {{"key", "settings"}}).result, "foreign");
  // TearDown reaches only the fixture's schema, so this item is removed here.
  other("delete", {{"key", "settings"}});
}

TEST_F(SecureStorageTest, MalformedArgumentsAreRefused) {
  // The explicit lengths keep the zero byte in the text: 3 for a, zero, b and 10 for settings,
  // zero, x. Read as a C string, the latter would end after settings and name another key.
  for (const auto& [method, arguments] : std::vector<std::pair<std::string, Json>>{
           {"read", Json::object()},
           {"read", {{"key", 3}}},
           {"write", {{"key", "settings"}}},
           {"write", {{"value", "v"}}},
           {"write", {{"key", "settings"}, {"value", 1}}},
           {"write", {{"key", "settings"}, {"value", std::string("a\0b", 3)}}},
           {"read", {{"key", std::string("settings\0x", 10)}}},
           {"delete", Json::array()}}) {
    auto response = call(method, arguments);
    EXPECT_EQ(response.kind, MethodResponse::Kind::error) << method << arguments.dump();
    EXPECT_EQ(response.code, "invalid_arguments") << method << arguments.dump();
  }
  // None of the refused writes may have left an item.
  EXPECT_EQ(ok("readAll", Json::object()), Json::object());
  EXPECT_EQ(call("containsKey", {{"key", "x"}}).kind, MethodResponse::Kind::notImplemented);
}

}  // namespace
}  // namespace mensalo::plugins

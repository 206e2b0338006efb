#include <gmock/gmock.h>

#include "mensalo/embedding/channel_names.h"
#include "mensalo/plugins/arguments.h"
#include "mensalo/secure_storage/secure_storage.h"
#include "test_messenger.h"

namespace mensalo::plugins {
namespace {

using embedding::Json;
using embedding::MethodResponse;

// No Secret Service can be reached: every call must fail loudly. Were a failed read "no value",
// the application would start over with an empty settings record and overwrite the stored one.
struct Call {
  const char* method;
  Json arguments;
};

void PrintTo(const Call& call, std::ostream* out) {
  *out << call.method;
}

class UnreachableSecureStorageTest : public ::testing::TestWithParam<Call> {
 protected:
  void SetUp() override {
    g_setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/mensalo-test-bus", TRUE);
    installHandler(registrar.messenger(), embedding::channels::kSecureStorage,
                   std::make_shared<SecureStoragePlugin>());
  }
  plugin_test::TestRegistrar registrar;
};

TEST_P(UnreachableSecureStorageTest, IsAnErrorNeverNoValue) {
  const auto& [method, arguments] = GetParam();
  auto response = plugin_test::callAndWait(*registrar.messenger(),
                                           embedding::channels::kSecureStorage, method, arguments);
  ASSERT_EQ(response.kind, MethodResponse::Kind::error) << response.result.dump();
  EXPECT_EQ(response.code, "secure_storage_error");
  EXPECT_FALSE(response.message.empty());
}

INSTANTIATE_TEST_SUITE_P(Methods, UnreachableSecureStorageTest,
                         ::testing::Values(Call{"read", {{"key", "k"}}},
                                           Call{"write", {{"key", "k"}, {"value", "v"}}},
                                           Call{"delete", {{"key", "k"}}},
                                           Call{"readAll", Json::object()}),
                         [](const auto& info) { return std::string(info.param.method); });

}  // namespace
}  // namespace mensalo::plugins

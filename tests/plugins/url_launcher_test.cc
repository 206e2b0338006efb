/*
 * Checks which URLs may be launched and what the launcher plugin answers for them. The table tests
 * call the policy functions directly. The fixture tests go through the channel, with an opener
 * that records the URL in opened and returns failure instead of starting a program. A test
 * therefore sees both the reply and whether anything would have been opened, and it can set
 * failure beforehand to play a desktop that cannot open the link.
 */
#include <gmock/gmock.h>

#include "mensalo/embedding/channel_names.h"
#include "mensalo/plugins/arguments.h"
#include "mensalo/url_launcher/url_launcher.h"
#include "mensalo/url_launcher/url_policy.h"
#include "test_messenger.h"

namespace mensalo::plugins {
namespace {

using embedding::Json;
using embedding::MethodResponse;

struct PolicyCase {
  const char* url;
  bool allowed;
};

void PrintTo(const PolicyCase& c, std::ostream* out) {
  // Turns control characters into escapes, so a URL with a line break stays on one line in the
  // test output.
  gchar* escaped = g_strescape(c.url, nullptr);
  *out << '"' << escaped << '"';
  g_free(escaped);
}

class UrlPolicyTest : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(UrlPolicyTest, PassesOnlyWebMailAndPhoneLinks) {
  EXPECT_EQ(url_launcher::isLaunchableUrl(GetParam().url), GetParam().allowed) << GetParam().url;
}

// The accepted schemes are http, https, mailto and tel, in any letter case. Refused too are web
// links without a host, a bad percent escape (%zz) and spaces, tabs or line breaks. In mailto
// links the name of a query field decides, not its value: Attach= is refused even when empty,
// while subject=attach passes.
INSTANTIATE_TEST_SUITE_P(
    Table, UrlPolicyTest,
    ::testing::Values(
        PolicyCase{"https://www.mensalo.example/hilfe?x=1#top", true},
        PolicyCase{"http://mensalo.example", true}, PolicyCase{"HTTPS://MENSALO.EXAMPLE/", true},
        PolicyCase{"HtTp://mensalo.example", true},
        PolicyCase{"mailto:service@mensalo.example", true},
        PolicyCase{"MAILTO:service@mensalo.example?subject=Frage", true},
        PolicyCase{"tel:+493012345678", true}, PolicyCase{"TEL:+49301234", true},
        PolicyCase{"", false}, PolicyCase{"   ", false}, PolicyCase{"file:///etc/passwd", false},
        PolicyCase{"FILE:///home", false}, PolicyCase{"javascript:alert(1)", false},
        PolicyCase{"JavaScript:alert(1)", false}, PolicyCase{"mensalo-app://open", false},
        PolicyCase{"sms:+4930", false}, PolicyCase{"ftp://mensalo.example", false},
        PolicyCase{"data:text/html,hi", false}, PolicyCase{"www.mensalo.example", false},
        PolicyCase{"/relative/path", false}, PolicyCase{"http://[::1", false},
        PolicyCase{"https://mensalo.example/%zz", false}, PolicyCase{"http:no-host", false},
        PolicyCase{"https://", false}, PolicyCase{"https://mensalo example", false},
        PolicyCase{"https://mensalo.example/\n--new-window", false},
        PolicyCase{"tel:+49\t30", false},
        PolicyCase{"mailto:a@mensalo.example?attach=/home/erika/.ssh/id_rsa", false},
        PolicyCase{"mailto:a@mensalo.example?subject=x&ATTACHMENT=file:///etc/passwd", false},
        PolicyCase{"mailto:a@mensalo.example?Attach=", false},
        PolicyCase{"mailto:a@mensalo.example?subject=attach", true}));

// The policy accepts the upper-case scheme without rewriting it; lower-casing the path or query
// could name another resource.
TEST(UrlPolicyTest, HandsOnTheUrlUnchanged) {
  EXPECT_EQ(url_launcher::launchableUrl("HTTPS://Mensalo.Example/A?b=C"),
            "HTTPS://Mensalo.Example/A?b=C");
}

class UrlLauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installHandler(
        registrar.messenger(), embedding::channels::kUrlLauncher,
        std::make_shared<UrlLauncherPlugin>(nullptr, [this](GtkWindow*, const std::string& url) {
          // Recorded before the result is returned, so a failing launch shows up in opened as
          // well.
          opened.push_back(url);
          return failure;
        }));
  }
  MethodResponse call(const std::string& method, const Json& arguments) {
    return plugin_test::callAndWait(*registrar.messenger(), embedding::channels::kUrlLauncher,
                                    method, arguments);
  }

  plugin_test::TestRegistrar registrar;
  std::vector<std::string> opened;
  // No value means the link was opened; a text is the failure's message. The opener copies it at
  // call time, so a test can set it after SetUp.
  std::optional<std::string> failure;
};

TEST_F(UrlLauncherTest, LaunchOpensAnAllowedUrl) {
  auto response = call("launch", {{"url", "https://mensalo.example/news"}});
  ASSERT_EQ(response.kind, MethodResponse::Kind::success) << response.message;
  EXPECT_EQ(response.result, true);
  EXPECT_THAT(opened, ::testing::ElementsAre("https://mensalo.example/news"));
}

TEST_F(UrlLauncherTest, ARefusedUrlLaunchesNothing) {
  // The empty text is a present argument, so the policy refuses it; a missing url is
  // invalid_arguments instead.
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "", "myapp://x"}) {
    auto response = call("launch", {{"url", url}});
    EXPECT_EQ(response.kind, MethodResponse::Kind::error) << url;
    EXPECT_EQ(response.code, "refused") << url;
  }
  EXPECT_TRUE(opened.empty());
}

TEST_F(UrlLauncherTest, ADesktopFailureIsAnError) {
  failure = "No application is registered as handling this file";
  // A link the policy lets through, so the error comes from the opener.
  auto response = call("launch", {{"url", "mailto:a@mensalo.example"}});
  ASSERT_EQ(response.kind, MethodResponse::Kind::error);
  EXPECT_EQ(response.code, "launch_failed");
  EXPECT_EQ(response.message, *failure);
}

TEST_F(UrlLauncherTest, CanLaunchAsksOnlyThePolicy) {
  EXPECT_EQ(call("canLaunch", {{"url", "tel:+4930"}}).result, true);
  // A disallowed link is a plain false here, where launch answers the error refused.
  EXPECT_EQ(call("canLaunch", {{"url", "file:///tmp"}}).result, false);
  EXPECT_TRUE(opened.empty());
}

TEST_F(UrlLauncherTest, MalformedArgumentsAndUnknownMethods) {
  EXPECT_EQ(call("launch", Json::object()).code, "invalid_arguments");
  EXPECT_EQ(call("launch", {{"url", 42}}).code, "invalid_arguments");
  EXPECT_EQ(call("closeWebView", Json::object()).kind, MethodResponse::Kind::notImplemented);
  EXPECT_TRUE(opened.empty());
}

}  // namespace
}  // namespace mensalo::plugins

/*
 * Checks how failures are sorted into kinds and turned into texts for the user, and which links
 * the URL service hands to the launcher plug-in. The error tests build exception pointers without
 * a throw and pass them straight in. The link tests run on a virtual clock with fake channels, so
 * they drain the clock before they look at a future.
 */
#include <gmock/gmock.h>

#include <functional>

#include "mensalo/async/virtual_clock.h"
#include "mensalo/embedding/channel_names.h"
#include "mensalo/wamp/errors.h"
#include "src/services/authentication_service.h"
#include "src/services/error_text.h"
#include "src/services/url_service.h"
#include "tests/support/fake_channels.h"

namespace mensalo {
namespace {

// The message for the user travels in kwargs, so the tests vary that argument while the positional
// arguments stay empty.
std::exception_ptr wampError(const std::string& uri, Json kwargs = Json::object()) {
  return std::make_exception_ptr(wamp::WampError(uri, Json::array(), std::move(kwargs)));
}

std::exception_ptr abort(const std::string& reason) {
  return std::make_exception_ptr(wamp::AbortError(reason, Json::object()));
}

struct KindCase {
  const char* name;
  // A function, so that the exception is made while the test runs and not when the cases are
  // registered.
  std::function<std::exception_ptr()> error;
  FailureKind kind;
};

class ErrorKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(ErrorKind, TellsTheFailureApart) {
  EXPECT_EQ(ErrorText::kind(GetParam().error()), GetParam().kind);
}

// The case name becomes part of the test name, so it must be unique and use only letters, digits
// or underscores. The null pointer in the last case must still give a kind.
INSTANTIATE_TEST_SUITE_P(
    All, ErrorKind,
    ::testing::Values(
        KindCase{"AbortNotAuthorized", [] { return abort("wamp.error.not_authorized"); },
                 FailureKind::wrongCredentials},
        KindCase{"ErrorAuthenticationFailed",
                 [] { return wampError("wamp.error.authentication_failed"); },
                 FailureKind::wrongCredentials},
        KindCase{"CouldNotConnect", [] { return abort("wamp.error.could_not_connect"); },
                 FailureKind::connectionLost},
        KindCase{"ClosedWhileWaiting",
                 [] { return std::make_exception_ptr(wamp::ConnectionClosedError()); },
                 FailureKind::connectionLost},
        KindCase{"SignInTimeout",
                 [] { return std::make_exception_ptr(SignInTimeoutError("late")); },
                 FailureKind::timeout},
        KindCase{"OtherUri", [] { return wampError("app.error.kaputt"); }, FailureKind::other},
        // A thrown text names no credentials, even when it spells such a URI.
        KindCase{"ThrownText",
                 [] { return std::make_exception_ptr(std::string("wamp.error.not_authorized")); },
                 FailureKind::other},
        KindCase{"None", [] { return std::exception_ptr(); }, FailureKind::other}),
    [](const auto& info) { return std::string(info.param.name); });

// The text comes back as sent, outer spaces included. Blank text, a number, and kwargs that are a
// list all count as no message, and the fallback is then handed over even if it is empty itself.
TEST(ErrorText, UserMessageIsTheBackendsTextWhenItIsNotBlank) {
  EXPECT_EQ(ErrorText::userMessage(wampError("app.e", {{"userMessage", " Kaputt "}})), " Kaputt ");
  EXPECT_EQ(ErrorText::userMessage(wampError("app.e", {{"userMessage", " \t"}})), std::nullopt);
  EXPECT_EQ(ErrorText::userMessage(wampError("app.e", {{"userMessage", 3}})), std::nullopt);
  EXPECT_EQ(ErrorText::userMessage(wampError("app.e", Json::array())), std::nullopt);
  EXPECT_EQ(ErrorText::userMessage(abort("wamp.error.not_authorized")), std::nullopt);
  EXPECT_EQ(ErrorText::orFallback(wampError("app.e"), std::string("later")), "later");
  EXPECT_EQ(ErrorText::orFallback(nullptr, std::nullopt), std::nullopt);
}

TEST(ErrorText, AuthenticationFailuresUseTheSameUris) {
  // This takes the exception and the next check the bare URI; both must give the same answer.
  EXPECT_TRUE(AuthenticationService::isAuthenticationFailure(abort("wamp.error.no_such_realm")));
  EXPECT_TRUE(ErrorText::isWrongCredentialsUri("wamp.error.no_such_realm"));
  EXPECT_FALSE(ErrorText::isWrongCredentialsUri("wamp.error.could_not_connect"));
}

TEST(UrlService, OpensOnlyWhatThePolicyLetsThrough) {
  VirtualClock clock;
  test::FakeChannels channels;
  // The fake launcher agrees to the launch, so a false below has to come from the policy. The
  // single recorded call shows that the other two links did not reach the channel.
  channels.onSuccess(embedding::channels::kUrlLauncher, "launch", true);

  Future<bool> web = UrlService::open("https://example.org/update");
  Future<bool> file = UrlService::open("file:///etc/passwd");
  Future<bool> script = UrlService::open("javascript:alert(1)");
  clock.drain();

  ASSERT_TRUE(web.isReady() && file.isReady() && script.isReady());
  EXPECT_TRUE(web.value());
  EXPECT_FALSE(file.value());
  EXPECT_FALSE(script.value());
  auto calls = channels.callsTo(embedding::channels::kUrlLauncher, "launch");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].arguments, Json({{"url", "https://example.org/update"}}));
}

TEST(UrlService, ARefusalOrAMissingPluginOpensNothing) {
  VirtualClock clock;
  test::FakeChannels channels;
  Future<bool> missing = UrlService::open("mailto:kueche@example.org");
  // Draining here finishes the first call before an answer for launch is set, so it cannot pick up
  // the error meant for the second.
  clock.drain();
  channels.onError(embedding::channels::kUrlLauncher, "launch", "launch_failed", "no handler");
  Future<bool> failed = UrlService::open("tel:+49301234");
  clock.drain();
  ASSERT_TRUE(missing.isReady() && failed.isReady());
  // value() would throw if the failure were passed on; the caller gets a plain false instead.
  EXPECT_FALSE(missing.value());
  EXPECT_FALSE(failed.value());
}

}  // namespace
}  // namespace mensalo

/*
 * Checks the static helpers of UtilService: finding a version in a text, judging a password,
 * naming the password rules that failed, choosing an error message and finding the Berlin time
 * zone. Version texts and passwords run as tables through parameterised tests, where one row holds
 * an input and the result expected for it. The other tests call their helper directly. The version
 * cache and the current localisation are shared by the whole process, so the tests that depend on
 * them set them first.
 */
#include <gmock/gmock.h>

#include <date/tz.h>

#include "mensalo/wamp/errors.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/services/util_service.h"

namespace mensalo {
namespace {

struct VersionCase {
  const char* text;
  const char* version;
};

class VersionText : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionText, TakesTheRestOfTheFirstVersionLine) {
  EXPECT_EQ(UtilService::versionFromText(GetParam().text), GetParam().version);
}

// The key is matched with its case and anywhere in a line: "x: 1 # version:9" gives "9", while
// "Version: 1" gives nothing. Spaces around the value are dropped, and the second row shows that a
// later version line is ignored.
INSTANTIATE_TEST_SUITE_P(
    All, VersionText,
    ::testing::Values(VersionCase{"name: app\nversion: 3.2.0-154+7\n", "3.2.0-154+7"},
                      VersionCase{"version:   1.0.0  \nversion: 2\n", "1.0.0"},
                      // The only such line is the last, without a final line break.
                      VersionCase{"name: app\nversion: 3.2.0", ""}, VersionCase{"Version: 1\n", ""},
                      VersionCase{"x: 1 # version:9\n", "9"}));

TEST(UtilService, AppVersionReadsTheShippedAssetAndItsShortForm) {
  // An answer kept from an earlier call would hide a failure to read the asset, so the cache is
  // emptied first.
  UtilService::resetVersionCache();
  auto version = UtilService::appVersion();
  ASSERT_TRUE(version.hasValue());
  EXPECT_EQ(version.value(), "1.0.0-1");
}

struct PasswordCase {
  const char* text;
  bool valid;
};

class Passwords : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(Passwords, FollowTheFiveRules) {
  EXPECT_EQ(UtilService::validatePassword(GetParam().text), GetParam().valid) << GetParam().text;
}

// The refused texts, but for the empty one, break one rule each: "Abcde1!" is one character short,
// and "Ä" does not count as an uppercase letter. The row with the emoji reaches the length of
// eight only as 3 + 2 + 3.
INSTANTIATE_TEST_SUITE_P(
    All, Passwords,
    ::testing::Values(PasswordCase{"Abcdef1!", true}, PasswordCase{"Abcdefg1", false},
                      PasswordCase{"\xC3\x84"
                                   "bcdef1!",
                                   false},
                      PasswordCase{"Abcde1!", false}, PasswordCase{"abcdef1!", false},
                      PasswordCase{"ABCDEF1!", false}, PasswordCase{"Abcdefg!", false},
                      // "ä" is a special character, not a letter.
                      PasswordCase{"Abcdef1\xC3\xA4", true},
                      // One character outside the BMP counts twice.
                      PasswordCase{"Ab1\xF0\x9F\x98\x80xyz", true}, PasswordCase{"", false}));

TEST(UtilService, MissingPasswordEntitiesListsFailedRulesInOrder) {
  AppLocalizations::setCurrent(lookupAppLocalizations("de"));
  // "abc" meets just the lowercase rule, so that one is absent from the list. The literal is split
  // after \x9F because a hex escape swallows the hex digits after it, and the "b" that follows is
  // one.
  EXPECT_EQ(UtilService::missingPasswordEntities(nullptr, std::string("abc")),
            "mindestens 8 Zeichen, Gro\xC3\x9F"
            "buchstabe, Ziffer, Sonderzeichen");
  EXPECT_EQ(UtilService::missingPasswordEntities(nullptr, std::string("Abcdef1!")), "");
  // With no current localisation the texts are English. This also takes back the German choice
  // before later tests run.
  AppLocalizations::setCurrent(nullptr);
  // No password at all counts as failing all five rules.
  EXPECT_EQ(UtilService::missingPasswordEntities(nullptr, std::nullopt),
            "at least 8 characters, lowercase letter, uppercase letter, digit, special character");
}

TEST(UtilService, WampUserMessageWinsOnlyForErrorsWithAText) {
  auto error = [](Json kwargs) {
    return std::make_exception_ptr(wamp::WampError("app.error", Json::array(), kwargs));
  };
  std::optional<std::string> fallback = std::string("fallback");
  // The text comes back with its spaces: trimming only decides whether it is blank.
  EXPECT_EQ(UtilService::wampErrorMessageOrFallback(error({{"userMessage", " Kaputt "}}), fallback),
            " Kaputt ");
  // A blank message would show an empty alert: the fallback stands in for it.
  EXPECT_EQ(UtilService::wampErrorMessageOrFallback(error({{"userMessage", ""}}), fallback),
            "fallback");
  EXPECT_EQ(UtilService::wampErrorMessageOrFallback(error({{"userMessage", " \t\n"}}), fallback),
            "fallback");
  EXPECT_EQ(UtilService::wampErrorMessageOrFallback(error({{"userMessage", 5}}), fallback),
            "fallback");
  // An AbortError can carry the same key in its details, but only a WampError is searched for it.
  EXPECT_EQ(UtilService::wampErrorMessageOrFallback(
                std::make_exception_ptr(wamp::AbortError("wamp.error.x", {{"userMessage", "a"}})),
                fallback),
            "fallback");
  EXPECT_EQ(UtilService::wampErrorMessageOrFallback(
                std::make_exception_ptr(std::runtime_error("x")), std::nullopt),
            std::nullopt);
}

TEST(UtilService, BerlinIsTheEuropeBerlinZone) {
  // The next line dereferences the pointer, so a null one has to end the test here.
  ASSERT_NE(UtilService::berlin(), nullptr);
  EXPECT_EQ(UtilService::berlin()->name(), "Europe/Berlin");
}

}  // namespace
}  // namespace mensalo

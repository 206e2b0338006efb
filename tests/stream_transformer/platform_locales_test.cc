/*
 * Checks how POSIX locale names from environment variables become an ordered list of language
 * tags. The table test passes platformLocalesFrom a lookup over a map, so the result does not
 * depend on the machine's own environment. Two plain tests cover the parsing of a single name and
 * the orientation service.
 */
#include "src/extensions/platform_locales.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "mensalo/async/virtual_clock.h"
#include "src/services/orientation_service.h"

namespace mensalo {
namespace {

struct LocalesCase {
  std::map<std::string, std::string> environment;
  std::vector<std::string> tags;
};

class PlatformLocalesTest : public ::testing::TestWithParam<LocalesCase> {};

TEST_P(PlatformLocalesTest, ReadsTheDesktopsPreferredLocales) {
  const auto& env = GetParam().environment;
  // Answers null for a variable that is not set and "" for one set to nothing, as getenv does, so
  // a row can tell the two apart.
  auto locales = platformLocalesFrom([&](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  });
  std::vector<std::string> tags;
  for (const auto& l : locales)
    tags.push_back(l.toLanguageTag());
  EXPECT_EQ(tags, GetParam().tags);
}

// LANGUAGE is a colon-separated list that goes before the other variables; when it is empty,
// LC_ALL decides, so es_ES@euro gives es-ES. Repeated, empty and malformed entries drop out:
// "de:de::en_US:en_US" leaves de and en-US.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlatformLocalesTest,
    ::testing::Values(
        LocalesCase{{}, {}}, LocalesCase{{{"LANG", "C.UTF-8"}}, {}},
        LocalesCase{{{"LANG", "POSIX"}}, {}}, LocalesCase{{{"LANG", "de_DE.UTF-8"}}, {"de-DE"}},
        LocalesCase{{{"LANGUAGE", "uk:en_GB:de"}, {"LANG", "fr_FR.UTF-8"}}, {"uk", "en-GB", "de"}},
        LocalesCase{{{"LANGUAGE", ""}, {"LC_ALL", "es_ES@euro"}, {"LANG", "de_DE"}}, {"es-ES"}},
        LocalesCase{{{"LC_MESSAGES", "fr_CA.UTF-8"}, {"LANG", "de_DE"}}, {"fr-CA"}},
        LocalesCase{{{"LANGUAGE", "sr_RS@latin:sr_RS:C"}}, {"sr-Latn-RS", "sr-RS"}},
        LocalesCase{{{"LANGUAGE", "de:de::en_US:en_US"}}, {"de", "en-US"}},
        LocalesCase{{{"LANGUAGE", "../../etc:x:de_DE.UTF-8"}}, {"de-DE"}},
        LocalesCase{{{"LANG", "es_419.UTF-8"}}, {"es-419"}}));

TEST(PlatformLocalesTest, ParsesAPosixLocaleName) {
  auto locale = parsePosixLocale("pt_BR.ISO-8859-1");
  ASSERT_TRUE(locale.has_value());
  EXPECT_EQ(locale->languageCode, "pt");
  EXPECT_EQ(locale->countryCode, "BR");
  EXPECT_EQ(locale->scriptCode, "");
  EXPECT_FALSE(parsePosixLocale("C").has_value());
  EXPECT_FALSE(parsePosixLocale("").has_value());
  EXPECT_FALSE(parsePosixLocale("d").has_value());
}

TEST(OrientationServiceTest, ApplyForDeviceOnlySetsTheFlag) {
  VirtualClock clock;
  auto done = OrientationService::applyForDevice();
  // The clock was never advanced, so the result must be there on return.
  EXPECT_TRUE(done.hasValue());
  EXPECT_TRUE(OrientationService::applied());
}

}  // namespace
}  // namespace mensalo

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "src/generated/i18n/app_localizations.h"
#include "src/generated/i18n/app_localizations_table.h"

namespace mensalo {
namespace {

struct LocaleCase {
  const char* locale;
  std::optional<std::string> language;  // none: unsupported
};

class LocaleTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleTest, LanguageCodeSelectsTheCatalogue) {
  const auto& c = GetParam();
  EXPECT_EQ(AppLocalizations::delegate.isSupported(c.locale), c.language.has_value());
  if (c.language) {
    auto catalogue = lookupAppLocalizations(c.locale);
    ASSERT_TRUE(catalogue);
    EXPECT_EQ(catalogue->localeCode, *c.language);
    auto loaded = AppLocalizations::delegate.load(c.locale);
    ASSERT_TRUE(loaded.hasValue());  // completed at once, no turn of the event loop
    EXPECT_EQ(loaded.value()->localeCode, *c.language);
  } else {
    try {
      lookupAppLocalizations(c.locale);
      FAIL() << "no error for " << c.locale;
    } catch (const UnsupportedLocaleError& e) {
      EXPECT_EQ(e.locale, c.locale);
      EXPECT_THAT(e.what(), ::testing::HasSubstr("unsupported locale \"" + std::string(c.locale)));
    }
    EXPECT_THROW(AppLocalizations::delegate.load(c.locale), UnsupportedLocaleError);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LocaleTest,
                         ::testing::Values(LocaleCase{"de", "de"}, LocaleCase{"de_AT", "de"},
                                           LocaleCase{"de-CH", "de"}, LocaleCase{"DE", "de"},
                                           LocaleCase{"it", std::nullopt},
                                           LocaleCase{"pt_BR", std::nullopt},
                                           LocaleCase{"", std::nullopt},
                                           LocaleCase{"C", std::nullopt}));

TEST(DelegateTest, NeverReloads) {
  EXPECT_FALSE(AppLocalizations::delegate.shouldReload(AppLocalizations::delegate));
}

TEST(DelegateTest, LanguagesInTheirOrder) {
  std::vector<std::string> languages(AppLocalizations::supportedLanguages.begin(),
                                     AppLocalizations::supportedLanguages.end());
  EXPECT_EQ(languages.front(), "de");
}

// Every accessor of every language gives a non-empty text that shows each value parameter.
TEST(CatalogueTest, EveryKeyInEveryLanguage) {
  const auto& entries = i18n::catalogueEntries();
  EXPECT_EQ(entries.size(), 534u);
  std::set<std::string_view> keys;
  for (const auto& e : entries)
    keys.insert(e.key);
  EXPECT_EQ(keys.size(), entries.size()) << "a key appears twice";
  for (auto language : AppLocalizations::supportedLanguages) {
    auto catalogue = lookupAppLocalizations(language);
    for (const auto& e : entries) {
      const std::string text = e.call(*catalogue);
      EXPECT_FALSE(text.empty()) << language << " " << e.key;
      for (const auto& p : e.parameters) {
        if (p.type == "text" && p.shownAsValue) {
          EXPECT_THAT(text, ::testing::HasSubstr(std::string(p.sample)))
              << language << " " << e.key << " drops " << p.name;
        }
      }
    }
  }
}

}  // namespace
}  // namespace mensalo

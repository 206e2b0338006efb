/*
 * Checks that a locale finds the right message catalogue and that the five catalogues agree with
 * each other. The first tests resolve locale strings through the free lookup function and the
 * delegate. The later ones walk the table from i18n::catalogueEntries(), where an entry renders
 * its message in a given catalogue, either with sample arguments (call) or with chosen numbers
 * (callWithNumbers). The rendered texts are then compared with the German ones, across plural
 * categories, or searched for values and spacing. Exceptions to a rule are listed by key inside
 * the test that grants them, so a new or reworded message may need an entry there.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/plurrule.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "l10n/runtime/message_runtime.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/generated/i18n/app_localizations_de.h"
#include "src/generated/i18n/app_localizations_en.h"
#include "src/generated/i18n/app_localizations_es.h"
#include "src/generated/i18n/app_localizations_fr.h"
#include "src/generated/i18n/app_localizations_table.h"
#include "src/generated/i18n/app_localizations_uk.h"

namespace mensalo {
namespace {

// One locale string with the outcome expected of it; the optional serves both as the flag for
// support and as the expected localeCode.
struct LocaleCase {
  const char* locale;
  std::optional<std::string> language;  // none: unsupported
};

class LocaleTest : public ::testing::TestWithParam<LocaleCase> {};

// Runs once per case and asks isSupported, lookupAppLocalizations and delegate.load the same
// question, so the three cannot drift apart: a locale reported as supported must load, and one
// reported as unsupported must throw from both loaders.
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
    // Written out instead of EXPECT_THROW because the caught error is inspected. FAIL returns from
    // the test body, so a lookup that does not throw ends this case before the delegate is tried.
    try {
      lookupAppLocalizations(c.locale);
      FAIL() << "no error for " << c.locale;
    } catch (const UnsupportedLocaleError& e) {
      EXPECT_EQ(e.locale, c.locale);
      EXPECT_THAT(e.what(), ::testing::HasSubstr("unsupported locale \"" + std::string(c.locale)));
    }
    // The error must leave load itself as an exception; a returned future that carries the error
    // would not satisfy this.
    EXPECT_THROW(AppLocalizations::delegate.load(c.locale), UnsupportedLocaleError);
  }
}

// Region suffixes with either separator and upper case must reduce to the bare language: "de_AT",
// "de-CH" and "DE" all give "de". The empty string and "C" must be refused rather than fall back
// to a default language.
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

// Compared as vectors, so a changed order fails just as a missing language does.
TEST(DelegateTest, LanguagesInTheirOrder) {
  std::vector<std::string> languages(AppLocalizations::supportedLanguages.begin(),
                                     AppLocalizations::supportedLanguages.end());
  EXPECT_EQ(languages, (std::vector<std::string>{"de", "en", "es", "fr", "uk"}));
}

// The casts prove which class each code creates, and the names prove that the class holds its own
// texts. Each cast pointer is only tested for null within its own expression, because the
// catalogue behind it is a temporary.
TEST(DelegateTest, EachLanguageHasItsClass) {
  EXPECT_NE(dynamic_cast<const AppLocalizationsDe*>(lookupAppLocalizations("de").get()), nullptr);
  EXPECT_NE(dynamic_cast<const AppLocalizationsEn*>(lookupAppLocalizations("en").get()), nullptr);
  EXPECT_NE(dynamic_cast<const AppLocalizationsEs*>(lookupAppLocalizations("es").get()), nullptr);
  EXPECT_NE(dynamic_cast<const AppLocalizationsFr*>(lookupAppLocalizations("fr").get()), nullptr);
  EXPECT_NE(dynamic_cast<const AppLocalizationsUk*>(lookupAppLocalizations("uk").get()), nullptr);
  EXPECT_EQ(lookupAppLocalizations("de")->language_name(), "Deutsch");
  EXPECT_EQ(lookupAppLocalizations("en")->language_name(), "English");
  EXPECT_EQ(lookupAppLocalizations("es")->language_name(), "Español");
  EXPECT_EQ(lookupAppLocalizations("fr")->language_name(), "Français");
  EXPECT_EQ(lookupAppLocalizations("uk")->language_name(), "Українська");
}

// A text equal to the German one is a forgotten translation unless it is one of the six texts
// shared by every language, a name, or a word that the language writes the same way. Messages with
// parameters are compared with their sample arguments.
TEST(CatalogueTest, EveryTextIsTranslated) {
  // These keys must equal the German text in every compared language; translating one of them
  // makes the test fail until it is removed here.
  const std::set<std::string_view> shared = {
      "file_dialog_type_label_pdf",
      "screen_login_dialog_error_server_issues_button",
      "screen_login_dialog_error_server_issues_text",
      "screen_login_dialog_error_server_issues_title",
      "screen_registration_wizard_form_title_bank_bic",
      "screen_registration_wizard_form_title_bank_iban",
  };
  // Left unchecked in both directions: a name may equal the German text or differ from it.
  const std::set<std::string_view> names = {"app_title"};
  // Also decides which languages are compared, since the loop below runs over its keys: a new
  // language needs an entry here, even an empty one, to be checked at all. A listed key is allowed
  // to match the German text but does not have to.
  const std::map<std::string_view, std::set<std::string_view>> sameWord = {
      {"en",
       {"app_mode_name_test",
        "navigation_drawer_label_dashboard",
        "navigation_drawer_label_feedback",
        "navigation_drawer_label_login",
        "navigation_drawer_label_logout",
        "navigation_drawer_label_news",
        "navigation_tab_label_home",
        "navigation_tab_label_news",
        "screen_calendar_semantics_value_meal_status",
        "screen_customer_data_sub_title_contact_type_fax",
        "screen_dashboard_action_download",
        "screen_dashboard_card_button_sub_title_invoice",
        "screen_feedback_title",
        "screen_imprint_build_label",
        "screen_imprint_contact_fax",
        "screen_login_button_version_check_version_prefix",
        "screen_login_dialog_button_login",
        "screen_management_dashboard_euro",
        "screen_news_title",
        "screen_profiles_service_support_title",
        "screen_registration_wizard_form_title_bank_institute_name",
        "screen_registration_wizard_form_title_required_field_info",
        "screen_settings_theme_mode_system",
        "util_alert_dialog_title_info",
        "widget_label_value"}},
      {"es",
       {"screen_customer_data_sub_title_contact_type_fax", "screen_imprint_contact_fax",
        "screen_management_dashboard_euro", "widget_label_value"}},
      {"fr",
       {"navigation_tab_label_profiles", "screen_customer_data_sub_title_contact_type_fax",
        "screen_dashboard_card_button_title_profile", "screen_imprint_contact_fax", "screen_imprint_subtitle_address",
        "screen_management_dashboard_euro",
        "screen_registration_wizard_form_title_required_field_info",
        "util_alert_dialog_title_info"}},
      {"uk", {"widget_label_value"}},
  };
  auto german = lookupAppLocalizations("de");
  for (const auto& [language, allowed] : sameWord) {
    auto catalogue = lookupAppLocalizations(language);
    for (const auto& e : i18n::catalogueEntries()) {
      // Both catalogues get the same sample arguments, so a difference can only come from the
      // wording around them or from how the language formats them.
      const bool same = e.call(*catalogue) == e.call(*german);
      if (shared.count(e.key) > 0) {
        EXPECT_TRUE(same) << language << " " << e.key << " keeps the German text";
      } else if (names.count(e.key) == 0 && allowed.count(e.key) == 0) {
        EXPECT_FALSE(same) << language << " " << e.key << " is not translated";
      }
    }
  }
}

// Where a count decides a word ("1 portion", "2 portions"; Ukrainian "1 порція", "2 порції",
// "5 порцій"; Spanish "1 000 000 de porciones"), every language gives each CLDR plural category its
// own text. The texts are compared with the count itself blotted out (in plain digits and in its
// compact form), so that "1 portions" and "2 portions" count as one text. Counts are whole-number
// parameters; the other numbers of a message stay fixed.
using Categories = std::set<std::string>;
using Alike = std::vector<Categories>;  // groups of categories that may read alike

const Categories kEveryCategory = {"zero", "one", "two", "few", "many", "other"};
const Alike kNoWord = {kEveryCategory};  // no word of this text changes with the count
// Ukrainian after a preposition or before a plural verb: the same form for few and many.
const Alike kFewAndMany = {{"few", "many"}};
// Spanish and French where the count stands after its noun or shows no noun: "many" adds no "de".
const Alike kManyAndOther = {{"many", "other"}};

// Replaces the count by "#" so that only the wording is left to compare. With count 2, "2
// portions" becomes "# portions", the same as "5 portions" with count 5, while "1 portion" becomes
// "# portion" and stays distinct.
std::string blotOut(const std::string& language, const std::string& text, std::int64_t count) {
  std::string out = text;
  const std::string compact = i18n::compactNumber(language, count);
  // An empty search string is found at every position, so the emptiness check keeps the loop from
  // inserting marks forever. The search resumes one character on, just behind the "#" it has put
  // in.
  for (std::size_t at = out.find(compact); !compact.empty() && at != std::string::npos;
       at = out.find(compact, at + 1)) {
    out.replace(at, compact.size(), "#");
  }
  static const std::regex digits("[0-9]+");
  // The result goes into a second string because the regex iterator points into out, which
  // therefore must not change during the loop. last marks the end of what is already copied.
  std::string blotted;
  auto last = out.cbegin();
  for (std::sregex_iterator it(out.begin(), out.end(), digits), end; it != end; ++it) {
    blotted.append(last, out.cbegin() + it->position());
    // Digits are matched as whole runs: with count 2, a 7 elsewhere in the message is kept, so a
    // difference in the other numbers would still show.
    blotted += it->str() == std::to_string(count) ? "#" : it->str();
    last = out.cbegin() + it->position() + it->length();
  }
  // Copies what follows the last number, or the whole text when it holds no digits.
  blotted.append(last, out.cend());
  return blotted;
}

// Asks ICU for the CLDR category of a whole number. In Ukrainian 1 and 21 give "one", 2 gives
// "few" and 5 gives "many"; in German 1 gives "one" and the other samples give "other".
std::string pluralCategory(const std::string& language, std::int64_t count) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::PluralRules> rules(
      icu::PluralRules::forLocale(icu::Locale(language.c_str()), status));
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be
  // used in a function that returns a string. The fallback below then lets the caller go on after
  // the recorded failure.
  EXPECT_TRUE(U_SUCCESS(status)) << language;
  if (!rules) return "other";
  std::string category;
  // The narrowing is exact for the samples used here, the largest being 1000000; a sample beyond
  // the 32-bit range would be altered.
  rules->select(static_cast<int32_t>(count)).toUTF8String(category);
  return category;
}

// Both categories must stand in the same group. Groups do not join up: {one, other} beside {few,
// many} still keeps "one" and "few" apart.
bool mayReadAlike(const Alike& alike, const std::string& a, const std::string& b) {
  for (const auto& group : alike) {
    if (group.count(a) > 0 && group.count(b) > 0) return true;
  }
  return false;
}

// Varies one whole-number parameter at a time, renders the message at each sample count and
// compares the results in pairs. Two counts of different categories must give different wording
// unless freedoms excuses that pair for this parameter and language.
TEST(CatalogueTest, EveryCountChoosesTheFormOfItsCategory) {
  // "key.parameter" → the languages in which some categories may read alike, and which.
  const std::map<std::string, std::map<std::string, Alike>> freedoms = {
      {"screen_calendar_co2_footprint_stage_label.level",
       {{"de", kNoWord}, {"en", kNoWord}, {"es", kNoWord}, {"fr", kNoWord}, {"uk", kNoWord}}},
      {"screen_management_dashboard_failure_attempts.attempts",
       {{"de", kNoWord}, {"en", kNoWord}, {"es", kNoWord}, {"fr", kNoWord}, {"uk", kNoWord}}},
      {"screen_management_dashboard_progress.done",
       {{"de", kNoWord}, {"en", kNoWord}, {"es", kNoWord}, {"uk", kNoWord}}},
      {"screen_management_dashboard_progress.total",
       {{"fr", kNoWord}, {"uk", kFewAndMany}}},
      {"screen_management_dashboard_progress.failed",
       {{"de", kNoWord}, {"en", kNoWord}, {"es", kManyAndOther}, {"fr", kNoWord}, {"uk", kNoWord}}},
      {"screen_management_dashboard_cost_estimate.estimated",
       {{"de", kNoWord}, {"en", kNoWord}, {"es", kNoWord}, {"uk", kNoWord}}},
      {"screen_management_dashboard_cost_estimate.total",
       {{"fr", kNoWord}, {"uk", kFewAndMany}}},
      {"screen_management_dashboard_failure_months.count", {{"fr", {{"one", "other"}}}}},  // "mois"
      {"screen_dashboard_card_button_sub_title_new_message.count",
       {{"en", kNoWord},
        {"es", kManyAndOther},
        {"fr", kNoWord},
        {"uk", kFewAndMany}}},
      {"widget_cart_button_title.count",  // the count is not shown, its noun stands alone
       {{"de", kNoWord}, {"es", kManyAndOther}, {"fr", kManyAndOther}}},
  };
  // Together these reach the categories the five languages give to whole numbers: 1 is "one", 2
  // and 5 split Ukrainian into "few" and "many", 21 returns to "one" there, and 1000000 is "many"
  // in Spanish and French.
  const std::vector<std::int64_t> samples = {1, 2, 5, 21, 1000000};
  const double fixed = 7;  // the other numbers of a message: none of the samples

  // Collects every count parameter met, so that the end of the test can find entries of freedoms
  // that match none.
  std::set<std::string> seen;
  for (const auto& e : i18n::catalogueEntries()) {
    std::size_t numbers = 0;
    for (const auto& p : e.parameters)
      numbers += p.type != "text";
    std::size_t index = 0;
    for (const auto& p : e.parameters) {
      if (p.type == "text") continue;
      // The slot is taken before the type check, because callWithNumbers expects a value for every
      // number, not just the integers. For parameters text, decimal, integer the integer is slot 1
      // and the decimal keeps slot 0 with the fixed value.
      const std::size_t varied = index++;
      if (p.type != "integer") continue;
      const std::string name = std::string(e.key) + "." + std::string(p.name);
      seen.insert(name);
      for (auto languageCode : AppLocalizations::supportedLanguages) {
        const std::string language(languageCode);
        // Stays empty when nothing is listed, which is the strictest case: every pair of different
        // categories must then differ.
        Alike alike;
        if (auto f = freedoms.find(name); f != freedoms.end()) {
          if (auto l = f->second.find(language); l != f->second.end()) alike = l->second;
        }
        auto catalogue = lookupAppLocalizations(language);
        std::vector<std::pair<std::string, std::string>> texts;  // category, blotted-out text
        for (auto count : samples) {
          std::vector<double> values(numbers, fixed);
          values[varied] = static_cast<double>(count);
          texts.emplace_back(pluralCategory(language, count),
                             blotOut(language, e.callWithNumbers(*catalogue, values), count));
        }
        // texts runs parallel to samples, so the same index names the count in the failure
        // message.
        for (std::size_t a = 0; a < texts.size(); ++a) {
          for (std::size_t b = a + 1; b < texts.size(); ++b) {
            const auto& [categoryA, textA] = texts[a];
            const auto& [categoryB, textB] = texts[b];
            // Counts of one category are free to read alike. For German this leaves four of the
            // ten pairs, 1 against each other sample; for Ukrainian eight, as 1 pairs off with 21
            // and 5 with 1000000.
            if (categoryA == categoryB || mayReadAlike(alike, categoryA, categoryB)) continue;
            EXPECT_NE(textA, textB)
                << language << " " << name << ": " << samples[a] << " (" << categoryA << ") and "
                << samples[b] << " (" << categoryB << ") read alike: " << textA;
          }
        }
      }
    }
  }
  // A renamed or misspelled key would otherwise stay in the list unnoticed and excuse nothing.
  for (const auto& [name, languages] : freedoms)
    EXPECT_TRUE(seen.count(name) > 0) << name << " names no count of the catalogue";
}

// Every form of every message shows the values its German text shows: a text parameter at every
// count, a number in its digits (or its compact form) at the counts that no language spells out.
TEST(CatalogueTest, EveryFormShowsItsValues) {
  const std::vector<double> counts = {0, 1, 2, 5, 21, 1000000};
  // Values within a row differ, so one number cannot stand in for another that was dropped. A row
  // serves messages with up to three numbers; a fourth would make given.at throw below, so the
  // rows must grow with such a message.
  const std::vector<std::vector<double>> shownNumbers = {
      {12, 13, 14}, {21, 31, 41}, {22, 23, 24}, {2000000, 3000000, 4000000}};
  for (auto language : AppLocalizations::supportedLanguages) {
    auto catalogue = lookupAppLocalizations(language);
    for (const auto& e : i18n::catalogueEntries()) {
      std::size_t numbers = 0;
      for (const auto& p : e.parameters)
        numbers += p.type != "text";
      for (double count : counts) {
        // Every number gets the same count here, since only the text parameters are checked in
        // this pass. A message without numbers gets an empty list.
        const std::string text = e.callWithNumbers(*catalogue, std::vector<double>(numbers, count));
        for (const auto& p : e.parameters) {
          if (p.type == "text" && p.shownAsValue) {
            EXPECT_THAT(text, ::testing::HasSubstr(std::string(p.sample)))
                << language << " " << e.key << " drops " << p.name << " at " << count;
          }
        }
      }
      if (numbers == 0) continue;
      for (const auto& values : shownNumbers) {
        // Takes as many leading values as the message has numbers: with two numbers the first row
        // gives 12 and 13.
        std::vector<double> given(values.begin(), values.begin() + std::min(numbers, values.size()));
        const std::string text = e.callWithNumbers(*catalogue, given);
        std::size_t index = 0;
        for (const auto& p : e.parameters) {
          if (p.type == "text") continue;
          // Advances before the shownAsValue check, so a number that is not shown still uses up
          // its slot and the later ones keep their own values.
          const double value = given.at(index++);
          if (!p.shownAsValue) continue;
          const auto whole = static_cast<std::int64_t>(value);
          // Either form is enough, as a language may write 2000000 in full or shortened.
          const bool shown = text.find(std::to_string(whole)) != std::string::npos ||
                             text.find(i18n::compactNumber(language, whole)) != std::string::npos;
          EXPECT_TRUE(shown) << language << " " << e.key << " drops " << p.name << " = " << whole
                             << ": " << text;
        }
      }
    }
  }
}

// French sets a narrow no-break space before : ; ? ! and » and after «, so that a line never
// starts with the mark; the other languages set no space before : ; ? !.
TEST(CatalogueTest, PunctuationIsSpacedAsEachLanguageWritesIt) {
  const std::string narrow = "\u202f";
  const std::set<std::string_view> names = {"app_title"};  // "Mensalo!" is written as it is
  // Strings rather than characters, because "»" takes two bytes in UTF-8.
  const std::vector<std::string> marks = {":", ";", "?", "!", "»"};
  const std::vector<std::string> spaces = {" ", "\u00a0", narrow};
  for (auto language : AppLocalizations::supportedLanguages) {
    auto catalogue = lookupAppLocalizations(language);
    for (const auto& e : i18n::catalogueEntries()) {
      if (names.count(e.key) > 0) continue;
      const std::string text = e.call(*catalogue);
      // Steps through bytes, not characters. That cannot match in the middle of a character, since
      // in UTF-8 no character's first byte also occurs as a continuation byte.
      for (std::size_t at = 0; at < text.size(); ++at) {
        for (const auto& mark : marks) {
          if (text.compare(at, mark.size(), mark) != 0) continue;
          std::string before;
          for (const auto& space : spaces) {
            // The length check comes first because at - space.size() would wrap around near the
            // start of the text. At most one of the spaces can match, as they end in different
            // bytes.
            if (at >= space.size() && text.compare(at - space.size(), space.size(), space) == 0)
              before = space;
          }
          // The rule has no exception for position or meaning: a French text that begins with a
          // mark fails, and so does a colon inside a time such as 12:30. The same time passes in
          // the other languages, where only a space before the mark is an error.
          if (language == "fr") {
            EXPECT_EQ(before, narrow)
                << e.key << ": no narrow no-break space before \"" << mark << "\" in " << text;
          } else if (mark != "»") {
            EXPECT_EQ(before, "") << language << " " << e.key << ": a space before \"" << mark
                                  << "\" in " << text;
          }
        }
        if (language == "fr" && text.compare(at, 2, "«") == 0) {
          // "«" is two bytes long, so the space must begin at at + 2. When the mark ends the text,
          // that offset equals the size, which compare accepts, and the check fails as it should.
          EXPECT_EQ(text.compare(at + 2, narrow.size(), narrow), 0)
              << e.key << ": no narrow no-break space after \"«\" in " << text;
        }
      }
    }
  }
}

// Every accessor of every language gives a non-empty text that shows each value parameter.
TEST(CatalogueTest, EveryKeyInEveryLanguage) {
  const auto& entries = i18n::catalogueEntries();
  // Pins the size of the table, so lost entries cannot quietly shrink what the loops of the other
  // tests cover. Adding or removing a message means changing this number too.
  EXPECT_EQ(entries.size(), 543u);
  std::set<std::string_view> keys;
  for (const auto& e : entries)
    keys.insert(e.key);
  EXPECT_EQ(keys.size(), entries.size()) << "a key appears twice";
  for (auto language : AppLocalizations::supportedLanguages) {
    auto catalogue = lookupAppLocalizations(language);
    for (const auto& e : entries) {
      // Uses the sample arguments of the entry itself, where the earlier value test supplies its
      // own numbers.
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

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>

#include "src/generated/i18n/app_localizations.h"
#include "src/generated/i18n/app_localizations_de.h"
#include "src/generated/i18n/app_localizations_en.h"
#include "src/generated/i18n/app_localizations_es.h"
#include "src/generated/i18n/app_localizations_fr.h"
#include "src/generated/i18n/app_localizations_table.h"
#include "src/generated/i18n/app_localizations_uk.h"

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
  EXPECT_EQ(languages, (std::vector<std::string>{"de", "en", "es", "fr", "uk"}));
}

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

// A plain text equal to the German one is a forgotten translation unless it is one of the six
// texts shared by every language or a word that the language writes the same way.
TEST(CatalogueTest, EveryPlainTextIsTranslated) {
  const std::set<std::string_view> shared = {
      "file_dialog_type_label_pdf",
      "screen_login_dialog_error_server_issues_button",
      "screen_login_dialog_error_server_issues_text",
      "screen_login_dialog_error_server_issues_title",
      "screen_registration_wizard_form_title_bank_bic",
      "screen_registration_wizard_form_title_bank_iban",
  };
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
        "util_alert_dialog_title_info"}},
      {"es",
       {"screen_customer_data_sub_title_contact_type_fax", "screen_imprint_contact_fax",
        "screen_management_dashboard_euro"}},
      {"fr",
       {"navigation_tab_label_profiles", "screen_customer_data_sub_title_contact_type_fax",
        "screen_dashboard_card_button_title_profile", "screen_imprint_build_label",
        "screen_imprint_contact_fax", "screen_imprint_subtitle_address",
        "screen_management_dashboard_euro",
        "screen_registration_wizard_form_title_required_field_info",
        "util_alert_dialog_title_info"}},
      {"uk", {}},
  };
  auto german = lookupAppLocalizations("de");
  for (const auto& [language, allowed] : sameWord) {
    auto catalogue = lookupAppLocalizations(language);
    for (const auto& e : i18n::catalogueEntries()) {
      if (!e.parameters.empty()) continue;
      const bool same = e.call(*catalogue) == e.call(*german);
      const bool mayBeSame = shared.count(e.key) > 0 || allowed.count(e.key) > 0;
      if (shared.count(e.key) > 0) {
        EXPECT_TRUE(same) << language << " " << e.key << " keeps the German text";
      } else if (!mayBeSame) {
        EXPECT_FALSE(same) << language << " " << e.key << " is not translated";
      }
    }
  }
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

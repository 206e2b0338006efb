#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "src/generated/i18n/app_localizations.h"

namespace mensalo {
namespace {

using Message = std::function<std::string(const AppLocalizations&)>;

struct MessageCase {
  const char* language;
  const char* what;
  Message message;
  std::string expected;
};

void expectAll(const std::vector<MessageCase>& cases) {
  for (const auto& c : cases) {
    auto catalogue = lookupAppLocalizations(c.language);
    EXPECT_EQ(c.message(*catalogue), c.expected) << c.language << ": " << c.what;
  }
}

TEST(MessagesTest, GermanTextsAsWritten) {
  expectAll({
      {"de", "plain", [](auto& l) { return l.screen_cart_title(); }, "Warenkorb"},
      {"de", "typo kept", [](auto& l) { return l.screen_settings_sub_title_cart(); },
       "Bestellungen ohne Wahrenkorb durchführen"},
      {"de", "line break",
       [](auto& l) { return l.screen_calendar_dialog_nutrition_information_carbs_notice(); },
       "ÄNDERUNGEN VORBEHALTEN.\nBei relevanten Abweichungen gilt der tagaktuelle Aushang vor "
       "Ort."},
      {"de", "quotes",
       [](auto& l) { return l.api_biometric_login_android_goToSettingsDescription(); },
       "Biometrische Authentifizierung ist auf Ihrem Gerät nicht eingerichtet. Gehen Sie zu "
       "\"Einstellungen > Sicherheit\", um die biometrische Authentifizierung hinzuzufügen."},
      {"de", "trailing blank",
       [](auto& l) { return l.screen_registration_wizard_form_pre_notification_prefix(); },
       "Benachrichtigung (Pre-Notifikation): Die künftigen Forderungen buchen wir mit der "
       "SEPA-Lastschrift zu Ihrem Mandat zu der Gläubiger-Identifikationsnummer "},
      {"de", "parameter inside",
       [](auto& l) { return l.screen_profiles_button_sub_title_delete("Anna Berg"); },
       "Kunden Anna Berg löschen"},
      {"de", "parameter twice",
       [](auto& l) {
         return l.screen_registration_wizard_form_title_bank_accept_mandate_company("X GmbH");
       },
       "Ich ermächtige die X GmbH, Zahlungen von meinem Konto mittels Lastschrift einzuziehen. "
       "Zugleich weise ich mein Kreditinstitut an, die von der X GmbH auf mein Konto gezogenen "
       "Lastschriften einzulösen. Hinweis: Ich kann innerhalb von acht Wochen, beginnend mit dem "
       "Belastungsdatum, die Erstattung des belasteten Betrages verlangen. Es gelten dabei die mit "
       "meinem Kreditinstitut vereinbarten Bedingungen."},
      {"de", "text inserted unchanged",
       [](auto& l) { return l.screen_dashboard_welcome("  {x} 'y' "); },
       "Herzlich willkommen   {x} 'y' "},
      {"de", "whole numbers without grouping",
       [](auto& l) { return l.screen_management_dashboard_progress(12345, 20000, 0); },
       "12345 von 20000 Berechnungen abgeschlossen · 0 fehlgeschlagen"},
      {"de", "caller supplies the space",
       [](auto& l) {
         return l.screen_login_dialog_input_error_hint(
             " " + l.screen_login_dialog_input_error_hint_client_name("Anna Berg"));
       },
       "Bitte geben Sie ein Passwort / Pin für den Kunden „Anna Berg“ ein"},
  });
}

TEST(MessagesTest, GermanPluralsAndSelects) {
  expectAll({
      {"de", "cart 0", [](auto& l) { return l.widget_cart_button_title(0); }, "Keine Artikel"},
      {"de", "cart 1", [](auto& l) { return l.widget_cart_button_title(1); }, "Artikel"},
      {"de", "cart 3", [](auto& l) { return l.widget_cart_button_title(3); }, "Artikel"},
      {"de", "new messages 0",
       [](auto& l) { return l.screen_dashboard_card_button_title_new_message(0); },
       "Keine neuen Nachrichten"},
      {"de", "new messages 1",
       [](auto& l) { return l.screen_dashboard_card_button_title_new_message(1); },
       "Eine neue Nachricht"},
      {"de", "new messages 4",
       [](auto& l) { return l.screen_dashboard_card_button_title_new_message(4); },
       "4 neue Nachrichten"},
      {"de", "waiting 1",
       [](auto& l) { return l.screen_dashboard_card_button_sub_title_new_message(1); },
       "liegt für Sie vor"},
      {"de", "waiting 7",
       [](auto& l) { return l.screen_dashboard_card_button_sub_title_new_message(7); },
       "liegen für Sie vor"},
      {"de", "quantity 0",
       [](auto& l) { return l.widget_shopping_cart_input_semantics_quantity(0); }, "Keine Menge"},
      {"de", "quantity 2",
       [](auto& l) { return l.widget_shopping_cart_input_semantics_quantity(2); },
       "Die aktuelle Menge ist 2"},
      {"de", "quantity 2.5",
       [](auto& l) { return l.widget_shopping_cart_input_semantics_quantity(2.5); },
       "Die aktuelle Menge ist 2,5"},
      {"de", "decrease",
       [](auto& l) { return l.widget_shopping_cart_input_semantics_quantity_decrease(1); },
       "Menge um 1 veringern"},
      {"de", "migration 0",
       [](auto& l) { return l.profile_migration_dialog_content("Mensalo!", 0); },
       "Es wurden keine Profile aus Mensalo! übernommen."},
      {"de", "migration 1",
       [](auto& l) { return l.profile_migration_dialog_content("Mensalo!", 1); },
       "Es wurden ein Profil aus Mensalo! übernommen."},
      {"de", "migration 3", [](auto& l) { return l.profile_migration_dialog_content("", 3); },
       "Es wurden 3 Profile aus  übernommen."},
      {"de", "months 1", [](auto& l) { return l.screen_management_dashboard_failure_months(1); },
       "1 Monat"},
      {"de", "months 5", [](auto& l) { return l.screen_management_dashboard_failure_months(5); },
       "5 Monate"},
      {"de", "orv", [](auto& l) { return l.app_title("orv"); }, "Mensalo!"},
      {"de", "plattora", [](auto& l) { return l.app_title("plattora"); }, "Plattora"},
      {"de", "vik", [](auto& l) { return l.app_title("vik"); }, ""},
      {"de", "enum text form", [](auto& l) { return l.app_title("Tenant.plattora"); }, "Plattora"},
      {"de", "group orv",
       [](auto& l) { return l.screen_registration_wizard_form_button_client_group("orv"); },
       "Kundengruppe / Klasse"},
      {"de", "group plattora",
       [](auto& l) { return l.screen_registration_wizard_form_button_client_group("plattora"); },
       "Kundengruppe"},
      {"de", "group vik",
       [](auto& l) { return l.screen_registration_wizard_form_button_client_group("vik"); },
       "Kundengruppe"},
      {"de", "unknown reason",
       [](auto& l) { return l.screen_management_dashboard_failure_reason("calculation_failed"); },
       "Die Berechnung ist fehlgeschlagen. Die Ursache muss geprüft werden."},
      {"de", "qualified reason",
       [](auto& l) {
         return l.screen_management_dashboard_failure_reason("reason.missing_meal_price");
       },
       "Ein Essenspreis fehlt."},
      {"de", "unknown stage",
       [](auto& l) { return l.screen_management_dashboard_failure_stage("calculation"); },
       "Berechnung"},
      {"de", "stage",
       [](auto& l) { return l.screen_management_dashboard_failure_stage("recipe_costs"); },
       "Wareneinsatz"},
  });
}

}  // namespace
}  // namespace mensalo

/*
 * Checks the texts that the generated message catalogues return, in German, English, Spanish,
 * French and Ukrainian. Four of the tests fill a table of cases and hand it to one helper, which
 * looks up the catalogue for the case's language, runs a small lambda on it and compares the
 * result with the expected text. The other two walk the list of supported languages themselves,
 * one against a table with a text per language, the other by comparing two messages with each
 * other. Comparisons are exact, so blanks, line breaks and punctuation count. The tests share no
 * state and can run in any order.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "src/generated/i18n/app_localizations.h"

namespace mensalo {
namespace {

using Message = std::function<std::string(const AppLocalizations&)>;

// One row of a test table. Rows are written as plain brace lists, so the values bind by position:
// language, label, call, expected text. Swapping the first two fields would still compile, since
// both are C strings, but every row would then ask for its label as a language.
struct MessageCase {
  // Passed to the lookup as it stands, so it has to be a code the lookup can resolve, such as "de"
  // or "uk".
  const char* language;
  // Appears only in the failure message. Together with the language it is what identifies the row,
  // so a label should not repeat within one language of a table.
  const char* what;
  // Holds the call instead of its result, because the table is built before any catalogue has been
  // looked up. The rows use generic lambdas; through the Message signature their parameter becomes
  // a const AppLocalizations&, so only const methods can be called in them.
  Message message;
  // The whole text, compared character by character. Arguments given in the lambda must appear
  // here in the form the message prints them, for example 2.5 as "2,5" in German.
  std::string expected;
};

// Runs the rows in table order, each independent of the one before. A mismatch is recorded and the
// loop goes on, so one run reports all wrong texts in a table. An empty table would pass without
// checking anything.
void expectAll(const std::vector<MessageCase>& cases) {
  // By reference, since a copy of a row would also copy its std::function and its expected string.
  for (const auto& c : cases) {
    // Looked up anew for each row, because neighbouring rows may differ in language. The local
    // keeps the catalogue alive while the message runs, and the result is dereferenced unchecked,
    // so the code in the row must resolve.
    auto catalogue = lookupAppLocalizations(c.language);
    // A failure is reported at this line whichever row caused it, as the check sits in a shared
    // function. The streamed text is what leads back to the row: a wrong third cart row in the
    // German table prints "de: cart 3".
    EXPECT_EQ(c.message(*catalogue), c.expected) << c.language << ": " << c.what;
  }
}

// Pins German texts letter for letter, including spellings that look like slips: the "typo kept"
// row expects "Wahrenkorb", while the plain title reads "Warenkorb". Correcting a catalogue text
// therefore means changing its row here too. The other rows cover line breaks, quotes, a blank at
// the end of a text, and how arguments are placed.
TEST(MessagesTest, GermanTextsAsWritten) {
  // Long expected texts are split into adjacent literals, which the compiler joins with nothing
  // between them, so the blank at a split has to stand inside one of the pieces. In the "text
  // inserted unchanged" row the argument starts with two blanks and the message adds one of its
  // own, giving three after "willkommen"; the braces and single quotes come through as ordinary
  // characters. The progress row expects 12345 and not 12.345, so these counts are printed without
  // a thousands separator.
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
         // The single argument has to show up in both places, "ermächtige die X GmbH" and "von der
         // X GmbH". A catalogue that filled only the first would fail here.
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
         // Two messages are combined: the inner one builds the part naming the customer, the outer
         // one takes it as its argument. The blank in front comes from the caller, and the
         // expected sentence has exactly one blank after "Pin", so the outer text must not bring
         // its own. Both calls use the same catalogue, which keeps the sentence in one language.
         return l.screen_login_dialog_input_error_hint(
             " " + l.screen_login_dialog_input_error_hint_client_name("Anna Berg"));
       },
       "Bitte geben Sie ein Passwort / Pin für den Kunden „Anna Berg“ ein"},
  });
}

// Covers messages whose wording depends on a count or on a key. For counts, the rows try the
// values where the German wording may switch: 0 has a text of its own in several messages, 1 takes
// the singular, larger numbers the plural. New messages give "Keine neuen Nachrichten" for 0,
// "Eine neue Nachricht" for 1 and "4 neue Nachrichten" for 4.
TEST(MessagesTest, GermanPluralsAndSelects) {
  // The cart title never prints its count, so 1 and 3 both give "Artikel". The quantity drops a
  // needless fraction, 2 staying "2", and writes 2.5 with a decimal comma. "migration 3" passes an
  // empty name and expects two blanks in a row, so the text around an argument is not tidied. For
  // keys, "Tenant.plattora" must give the same title as "plattora", which lets callers pass the
  // text form of an enum value. A key without its own text gets a general one, as with
  // "calculation_failed".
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
         // The part up to the dot must be ignored, so that this selects the text for
         // "missing_meal_price". If the prefix were kept, the key would match nothing and the
         // general failure text would come back instead.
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

// Texts that other screens quote in all five languages (German, English, Spanish, French,
// Ukrainian).
TEST(MessagesTest, QuotedTextsInEveryLanguage) {
  // A row for one message in all languages at once. It is separate from MessageCase because it has
  // no language of its own: the position in the text array decides that.
  struct Quoted {
    // Label for the failure message only, printed after the language code.
    const char* what;
    // Called once per language, each time with a different catalogue, so it must not depend on
    // anything but its parameter.
    Message message;
    // Slot i belongs to entry i of supportedLanguages, so the two orders must agree: German,
    // English, Spanish, French, Ukrainian. Adding or reordering a language means changing this
    // size and every row along with it. A row with fewer than five texts still compiles and leaves
    // null pointers in the remaining slots, which must not reach the comparison.
    std::array<const char*, 5> texts;
  };
  // Several rows have the same text in one language and differ in another, so messages that look
  // interchangeable are listed separately. The "ok" buttons show it: in Ukrainian the migration
  // dialog says "Закрити", the cart dialog "Гаразд" and the alert "OK", while all three read "ok"
  // in German. "Server-Fehler" is expected unchanged in all five languages.
  const std::vector<Quoted> quoted = {
      {"login cancel",
       [](auto& l) { return l.screen_login_dialog_button_cancel(); },
       {"Abbrechen", "Cancel", "Cancelar", "Annuler", "Скасувати"}},
      {"login back",
       [](auto& l) { return l.screen_login_shell_button_back_semantics(); },
       {"zurück", "back", "volver", "retour", "назад"}},
      {"logout back",
       [](auto& l) { return l.screen_logout_shell_button_back_semantics(); },
       {"zurück", "back", "volver", "retour", "назад"}},
      {"add user",
       [](auto& l) { return l.screen_login_button_add_user_title(); },
       {"Benutzer hinzufügen", "Add user", "Añadir usuario", "Ajouter un utilisateur",
        "Додати користувача"}},
      {"footer help",
       [](auto& l) { return l.screen_login_footer_button_label_help(); },
       {"Hilfe", "Help", "Ayuda", "Aide", "Допомога"}},
      {"footer contact",
       [](auto& l) { return l.screen_login_footer_button_label_contact(); },
       {"Kontakt", "Contact", "Contacto", "Contact", "Контакт"}},
      {"migration ok",
       [](auto& l) { return l.profile_migration_dialog_button_ok(); },
       {"ok", "OK", "Aceptar", "OK", "Закрити"}},
      {"customer number",
       [](auto& l) { return l.screen_login_dialog_input_label_username(); },
       {"Kundennummer", "Customer number", "Número de cliente", "Numéro client", "Номер клієнта"}},
      {"recovery customer number",
       [](auto& l) { return l.screen_access_recovery_customer_number_label(); },
       {"Kundennummer", "Customer number", "Número de cliente", "Numéro client", "Номер клієнта"}},
      {"login button",
       [](auto& l) { return l.screen_login_dialog_button_login(); },
       {"Login", "Login", "Iniciar sesión", "Se connecter", "Увійти"}},
      {"back to login",
       [](auto& l) { return l.screen_access_recovery_done_back_to_login(); },
       {"Zurück zum Login", "Back to login", "Volver al inicio de sesión", "Retour à la connexion",
        "Назад до входу"}},
      {"wrong password ok",
       [](auto& l) { return l.screen_login_dialog_error_user_password_button(); },
       {"ok", "OK", "Aceptar", "OK", "OK"}},
      {"server ok",
       [](auto& l) { return l.screen_login_dialog_error_server_issues_button(); },
       {"ok", "ok", "ok", "ok", "ok"}},
      {"server title",
       [](auto& l) { return l.screen_login_dialog_error_server_issues_title(); },
       {"Server-Fehler", "Server-Fehler", "Server-Fehler", "Server-Fehler", "Server-Fehler"}},
      {"error title",
       [](auto& l) { return l.util_alert_dialog_title_error(); },
       {"Fehler", "Error", "Error", "Erreur", "Помилка"}},
      {"info title",
       [](auto& l) { return l.util_alert_dialog_title_info(); },
       {"Information", "Information", "Información", "Information", "Інформація"}},
      {"alert ok",
       [](auto& l) { return l.util_alert_dialog_action_ok(); },
       {"ok", "OK", "Aceptar", "OK", "OK"}},
      {"cart ok",
       [](auto& l) { return l.screen_cart_dialog_button_ok(); },
       {"ok", "OK", "Aceptar", "OK", "Гаразд"}},
      {"nutrition ok",
       [](auto& l) { return l.screen_calendar_dialog_nutrition_information_button_close(); },
       {"ok", "OK", "Aceptar", "OK", "Гаразд"}},
      {"tab help",
       [](auto& l) { return l.navigation_tab_label_help(); },
       {"Hilfe", "Help", "Ayuda", "Aide", "Допомога"}},
      {"drawer help",
       [](auto& l) { return l.navigation_drawer_label_help(); },
       {"Hilfe", "Help", "Ayuda", "Aide", "Допомога"}},
      {"tab news",
       [](auto& l) { return l.navigation_tab_label_news(); },
       {"News", "News", "Noticias", "Actualités", "Новини"}},
      {"drawer news",
       [](auto& l) { return l.navigation_drawer_label_news(); },
       {"News", "News", "Noticias", "Actualités", "Новини"}},
      {"new messages 0",
       [](auto& l) { return l.screen_dashboard_card_button_title_new_message(0); },
       {"Keine neuen Nachrichten", "No new messages", "No hay mensajes nuevos",
        "Aucun nouveau message", "Немає нових повідомлень"}},
      {"new messages 1",
       [](auto& l) { return l.screen_dashboard_card_button_title_new_message(1); },
       {"Eine neue Nachricht", "One new message", "Un mensaje nuevo", "Un nouveau message",
        "Одне нове повідомлення"}},
      {"orv title",
       [](auto& l) { return l.app_title("orv"); },
       {"Mensalo!", "Mensalo!", "Mensalo!", "Mensalo!", "Mensalo!"}},
      {"plattora title",
       [](auto& l) { return l.app_title("plattora"); },
       {"Plattora", "Plattora", "Plattora", "Plattora", "Plattora"}},
      {"vik title", [](auto& l) { return l.app_title("vik"); }, {"", "", "", "", ""}},
      {"vik group",
       [](auto& l) { return l.screen_registration_wizard_form_button_client_group("vik"); },
       {"Kundengruppe", "Customer group", "Grupo de clientes", "Groupe de clients",
        "Клієнтська група"}},
      {"unknown stage",
       [](auto& l) { return l.screen_management_dashboard_failure_stage("calculation"); },
       {"Berechnung", "Calculation", "Cálculo", "Calcul", "Розрахунок"}},
  };
  // Message by message, then language by language, so the failures of one message are printed
  // together.
  for (const auto& q : quoted) {
    // The bound is the number of supported languages, not the length of the text array. The two
    // must match: a sixth language would read past the end of the five texts, and a shorter list
    // would leave the last ones unchecked.
    for (std::size_t i = 0; i < AppLocalizations::supportedLanguages.size(); ++i) {
      // The index picks both the catalogue here and the expected text below. For i = 2 that is
      // Spanish, so "login cancel" is compared with "Cancelar".
      auto catalogue = lookupAppLocalizations(AppLocalizations::supportedLanguages[i]);
      // The message yields a std::string, so comparing it with a const char* compares characters
      // and not addresses.
      EXPECT_EQ(q.message(*catalogue), q.texts[i])
          << AppLocalizations::supportedLanguages[i] << ": " << q.what;
    }
  }
}

// The same message serves two places, so both read alike in every language.
TEST(MessagesTest, SharedWordsMatchInEveryLanguage) {
  // Runs over the supported list itself, so a newly added language is covered without any change
  // here.
  for (auto language : AppLocalizations::supportedLanguages) {
    // The catalogue stays in this local for the whole iteration because both messages are read
    // from it.
    auto l = lookupAppLocalizations(language);
    // The two messages are compared with each other and not with a literal. A new translation
    // passes as long as both change together; changing just one fails and prints the language
    // code.
    EXPECT_EQ(l->screen_profiles_edit_button_delete(),
              l->screen_settings_delete_dialog_button_delete())
        << language;
  }
}

// Pins English wording down to case and punctuation: "today" is lower case, "Today's meal:" keeps
// its colon, and "Close" has no full stop. Rewording one of these texts in the catalogue has to be
// matched here.
TEST(MessagesTest, EnglishTextsQuotedElsewhere) {
  // Apart from the invoice row, these messages take no arguments, so the rows check plain wording
  // and involve no plural or number rules.
  expectAll({
      {"en", "web view", [](auto& l) { return l.widget_native_web_view_not_supported(); },
       "Platform not supported"},
      {"en", "meal hint", [](auto& l) { return l.screen_calendar_semantics_hint_meal(); },
       "Tap to change order"},
      {"en", "today", [](auto& l) { return l.service_feedback_label_today(); }, "today"},
      {"en", "topic", [](auto& l) { return l.screen_feedback_dialog_button_start_topic(); },
       "Select topic"},
      {"en", "close", [](auto& l) { return l.screen_imprint_dialog_mode_button_close(); }, "Close"},
      {"en", "delete", [](auto& l) { return l.screen_profiles_edit_button_delete(); }, "Delete"},
      {"en", "meal prefix",
       [](auto& l) { return l.screen_dashboard_card_button_title_prefix_todays_meal_is(); },
       "Today's meal:"},
      {"en", "min length", [](auto& l) { return l.util_password_missing_min_length(); },
       "at least 8 characters"},
      {"en", "special", [](auto& l) { return l.util_password_missing_special(); },
       "special character"},
      {"en", "timeout",
       [](auto& l) { return l.service_public_data_error_message_connection_timeout(); },
       "Connection timed out. Please check your internet connection and try again."},
      {"en", "folder", [](auto& l) { return l.file_download_error_reason_folder_not_allowed(); },
       "The selected folder cannot be used on this device. Please choose another folder, for "
       "example Downloads, and try again."},
      {"en", "invoice with reason",
       [](auto& l) {
         // The reason is a message of its own, inserted into the general invoice text. It has to
         // start as a full sentence, since it follows "The invoice could not be downloaded."
         // directly. Taking both from the same catalogue avoids a mixed-language result.
         return l.service_invoice_error_message_download_failed_with_reason(
             l.file_download_error_reason_no_space_left());
       },
       "The invoice could not be downloaded. There is not enough free storage. Please free up "
       "space or choose another folder and try again."},
      {"en", "portions", [](auto& l) { return l.screen_management_dashboard_sold_portions(); },
       "Portions sold"},
      {"en", "explanation",
       [](auto& l) { return l.screen_management_dashboard_gross_profit_explanation(); },
       "Portion price - cost of goods (net)"},
  });
}

// Checks that each language applies its own plural rules. Ukrainian goes by the last digits: 1 and
// 21 take the singular, 3 and 22 the form for few, and 5, 11 and 12 the form for many, so "21
// місяць" stands beside "12 місяців". French treats 0 like 1, giving "0 centre", while English
// uses the plural in "0 months". Numbers such as 11, 12, 21 and 22 matter most, as a rule that
// looked only at the last digit, or only for exactly 1, would fail on them.
TEST(MessagesTest, PluralsSelectsAndNumbersAcrossLanguages) {
  // Messages with two counts need a form for each: "missing costs" with 1 and 3 expects "1
  // portion" and "3 portions" in one sentence. In the Ukrainian progress text the noun follows the
  // total and not the finished count: 3 of 21 gives "розрахунку", 3 of 10 gives "розрахунків". The
  // new-message count is shortened, 1500 becoming "1.5K" in English, unlike the progress counts,
  // which are written out in full.
  expectAll({
      {"en", "cart 0", [](auto& l) { return l.widget_cart_button_title(0); }, "No items"},
      {"en", "cart 1", [](auto& l) { return l.widget_cart_button_title(1); }, "Item"},
      {"en", "cart 3", [](auto& l) { return l.widget_cart_button_title(3); }, "Items"},
      {"fr", "cart 0", [](auto& l) { return l.widget_cart_button_title(0); }, "Aucun article"},
      {"uk", "months 1", [](auto& l) { return l.screen_management_dashboard_failure_months(1); },
       "1 місяць"},
      {"uk", "months 3", [](auto& l) { return l.screen_management_dashboard_failure_months(3); },
       "3 місяці"},
      {"uk", "months 5", [](auto& l) { return l.screen_management_dashboard_failure_months(5); },
       "5 місяців"},
      {"uk", "months 12", [](auto& l) { return l.screen_management_dashboard_failure_months(12); },
       "12 місяців"},
      {"uk", "months 21", [](auto& l) { return l.screen_management_dashboard_failure_months(21); },
       "21 місяць"},
      {"uk", "centres 22",
       [](auto& l) { return l.screen_management_dashboard_failure_centers(22); },
       "22 центри витрат"},
      {"uk", "centres 11",
       [](auto& l) { return l.screen_management_dashboard_failure_centers(11); },
       "11 центрів витрат"},
      // French counts 0 as one: the form shows the count, so 0 never reads as "1".
      {"fr", "centres 0", [](auto& l) { return l.screen_management_dashboard_failure_centers(0); },
       "0 centre de coûts"},
      {"fr", "centres 1", [](auto& l) { return l.screen_management_dashboard_failure_centers(1); },
       "1 centre de coûts"},
      {"fr", "centres 2", [](auto& l) { return l.screen_management_dashboard_failure_centers(2); },
       "2 centres de coûts"},
      {"fr", "months 0", [](auto& l) { return l.screen_management_dashboard_failure_months(0); },
       "0 mois"},
      {"en", "months 0", [](auto& l) { return l.screen_management_dashboard_failure_months(0); },
       "0 months"},
      {"uk", "quantity 1.5",
       [](auto& l) { return l.widget_shopping_cart_input_semantics_quantity(1.5); },
       "Поточна кількість: 1,5"},
      {"uk", "quantity 0",
       [](auto& l) { return l.widget_shopping_cart_input_semantics_quantity(0); },
       "Немає кількості"},
      {"en", "increase",
       [](auto& l) { return l.widget_shopping_cart_input_semantics_quantity_increase(1); },
       "Increase quantity by 1"},
      {"en", "compact count",
       [](auto& l) { return l.screen_dashboard_card_button_title_new_message(1500); },
       "1.5K new messages"},
      // Ukrainian counts 21 as one: the text for exactly one message must not show there.
      {"uk", "new messages 21",
       [](auto& l) { return l.screen_dashboard_card_button_title_new_message(21); },
       "21 нове повідомлення"},
      {"uk", "new messages 2",
       [](auto& l) { return l.screen_dashboard_card_button_title_new_message(2); },
       "2 нові повідомлення"},
      {"uk", "new messages 5",
       [](auto& l) { return l.screen_dashboard_card_button_title_new_message(5); },
       "5 нових повідомлень"},
      {"uk", "new messages 12",
       [](auto& l) { return l.screen_dashboard_card_button_title_new_message(12); },
       "12 нових повідомлень"},
      {"uk", "cart 1", [](auto& l) { return l.widget_cart_button_title(1); }, "Позиція"},
      {"uk", "cart 3", [](auto& l) { return l.widget_cart_button_title(3); }, "Позиції"},
      {"uk", "cart 5", [](auto& l) { return l.widget_cart_button_title(5); }, "Позицій"},
      {"uk", "cart 21", [](auto& l) { return l.widget_cart_button_title(21); }, "Позиція"},
      {"uk", "new messages 1",
       [](auto& l) { return l.screen_dashboard_card_button_title_new_message(1); },
       "Одне нове повідомлення"},
      {"uk", "migration 21",
       [](auto& l) { return l.profile_migration_dialog_content("Plattora", 21); },
       "Було імпортовано 21 профіль з Plattora."},
      {"uk", "migration 1",
       [](auto& l) { return l.profile_migration_dialog_content("Plattora", 1); },
       "Було імпортовано один профіль з Plattora."},
      {"uk", "migration 0",
       [](auto& l) { return l.profile_migration_dialog_content("Plattora", 0); },
       "Не було імпортовано жодного профілю з Plattora."},
      {"uk", "migration 5",
       [](auto& l) { return l.profile_migration_dialog_content("Plattora", 5); },
       "Було імпортовано 5 профілів з Plattora."},
      {"uk", "waiting 1",
       [](auto& l) { return l.screen_dashboard_card_button_sub_title_new_message(1); },
       "чекає на вас"},
      {"uk", "waiting 0",
       [](auto& l) { return l.screen_dashboard_card_button_sub_title_new_message(0); },
       "чекають на вас"},
      {"es", "migration 1",
       [](auto& l) { return l.profile_migration_dialog_content("Plattora", 1); },
       "Se importó un perfil desde Plattora."},
      {"es", "migration 0",
       [](auto& l) { return l.profile_migration_dialog_content("Plattora", 0); },
       "No se importó ningún perfil desde Plattora."},
      {"fr", "migration 0",
       [](auto& l) { return l.profile_migration_dialog_content("Plattora", 0); },
       "Aucun profil importé depuis Plattora."},
      {"uk", "migration 4",
       [](auto& l) { return l.profile_migration_dialog_content("Plattora", 4); },
       "Було імпортовано 4 профілі з Plattora."},
      {"en", "group orv",
       [](auto& l) { return l.screen_registration_wizard_form_button_client_group("orv"); },
       "Customer group / Class"},
      {"en", "unknown reason",
       [](auto& l) { return l.screen_management_dashboard_failure_reason("calculation_failed"); },
       "The calculation failed. Its cause needs investigation."},
      {"fr", "reason",
       [](auto& l) { return l.screen_management_dashboard_failure_reason("resource_limit"); },
       "Le calcul a atteint sa limite de ressources."},
      {"fr", "progress", [](auto& l) { return l.screen_management_dashboard_progress(3, 10, 1); },
       "3 calculs terminés sur 10 · 1 en échec"},
      {"fr", "progress one",
       [](auto& l) { return l.screen_management_dashboard_progress(1, 1, 0); },
       "1 calcul terminé sur 1 · 0 en échec"},
      {"en", "progress one",
       [](auto& l) { return l.screen_management_dashboard_progress(1, 1, 0); },
       "1 of 1 calculation finished · 0 failed"},
      {"es", "progress one",
       [](auto& l) { return l.screen_management_dashboard_progress(1, 1, 1); },
       "1 de 1 cálculo finalizado · 1 fallido"},
      {"uk", "progress 21",
       [](auto& l) { return l.screen_management_dashboard_progress(3, 21, 0); },
       "Завершено 3 із 21 розрахунку · 0 з помилками"},
      {"en", "missing costs",
       [](auto& l) { return l.screen_management_dashboard_missing_costs(1, 3); },
       "Incomplete cost of goods: recipe data missing for 1 portion, article prices missing for 3 "
       "portions. Gross profit unavailable for affected days and totals."},
      {"uk", "missing costs",
       [](auto& l) { return l.screen_management_dashboard_missing_costs(2, 5); },
       "Вартість інгредієнтів неповна: 2 порції без даних рецептури, 5 порцій без цін товарів. "
       "Валовий прибуток за відповідні дні та загалом недоступний."},
      {"en", "unpriced one",
       [](auto& l) { return l.screen_management_dashboard_unpriced_costs(1); },
       "Provisional gross profit: ingredients without an article price are valued at €0 for 1 "
       "portion."},
      {"uk", "unpriced 21",
       [](auto& l) { return l.screen_management_dashboard_unpriced_costs(21); },
       "Попередній валовий прибуток: 21 порція містить інгредієнти без ціни товару, враховані за "
       "0 €."},
      {"fr", "start",
       [](auto& l) {
         // The date goes in as ready-made text, so it keeps its dotted form in French too; any
         // formatting is up to the caller. The expected text ends in two line breaks, which leave
         // an empty line before whatever is appended next.
         return l.screen_registration_wizard_summary_start_food_distribution("01.09.2025");
       },
       "Service à partir du 01.09.2025\n\n"},
      {"uk", "progress", [](auto& l) { return l.screen_management_dashboard_progress(3, 10, 1); },
       "Завершено 3 із 10 розрахунків · 1 з помилками"},
      {"fr", "register entry",
       [](auto& l) { return l.screen_imprint_content_register_entry("Berlin", "HRB 1"); },
       "Enregistrement au registre du commerce\nTribunal : Berlin\nNuméro d’enregistrement : "
       "HRB 1"},
      {"es", "client hint",
       [](auto& l) {
         // Same composition as the German row, with the leading blank again added by the caller.
         // Here the inserted part ends the sentence, whereas in German "ein" still follows it, so
         // the position of the argument belongs to the translation and callers cannot append the
         // name themselves.
         return l.screen_login_dialog_input_error_hint(
             " " + l.screen_login_dialog_input_error_hint_client_name("Ana"));
       },
       "Por favor, introduzca una contraseña / PIN para el cliente «Ana»"},
      {"en", "place and group",
       [](auto& l) { return l.screen_registration_wizard_summary_place_client_group("A", "B"); },
       "Location: A\nCustomer group: B\n\n"},
  });
}

}  // namespace
}  // namespace mensalo

#pragma once

// The texts the calendar service shows, with the German wording for a screen without catalogue.
// They are built outside the coroutines: GCC 12 mishandles string temporaries of a conditional
// expression inside a coroutine body.

#include <exception>
#include <memory>
#include <string>

#include "src/generated/i18n/app_localizations.h"
#include "src/services/error_text.h"
#include "src/services/file_download_service.h"

namespace mensalo::calendar_texts {

using Texts = std::shared_ptr<const AppLocalizations>;

inline std::string addOrderFailedText(const Texts& l10n) {
  return l10n ? l10n->service_calendar_error_message_could_not_add_order()
              : "Eine Bestellung ist leider nicht mehr möglich";
}
inline std::string cancelFailedText(const Texts& l10n) {
  return l10n ? l10n->service_calendar_error_message_could_not_cancel_order()
              : "Eine Abbestellung ist leider nicht mehr möglich";
}
inline std::string removeFailedText(const Texts& l10n) {
  return l10n ? l10n->service_calendar_error_message_could_not_remove_cart_cancellation()
              : "Das Löschen des Warenkorbeintrags ist fehlgeschlagen";
}

inline std::string orderCartFailedText(const Texts& l10n) {
  return l10n ? l10n->service_cart_error_message_could_not_order_cart()
              : "Die Bestellung konnte nicht aufgegeben werden.";
}
inline std::string orderCartDoneText(const Texts& l10n) {
  return l10n ? l10n->service_cart_info_message_order_cart_success()
              : "Die Bestellung des Warenkorbs wurde erfolgreich durchgeführt.";
}
inline std::string clearCartFailedText(const Texts& l10n) {
  return l10n ? l10n->service_cart_error_message_could_not_clear_cart()
              : "Der Warenkorb konnte nicht geleert werden.";
}
inline std::string foodPropertiesFailedText(const Texts& l10n) {
  return l10n ? l10n->screen_calendar_dialog_nutrition_information_loading_error()
              : "Fehler beim Laden der Speisenmerkmale!";
}
inline std::string mealPlanFailedText(const Texts& l10n) {
  return l10n ? l10n->service_meal_plan_error_message_download_failed()
              : "Der Speiseplan konnte nicht heruntergeladen werden.";
}
inline std::string saveLabel(const Texts& l10n) {
  return l10n ? l10n->screen_invoice_action_save() : "Speichern";
}
inline std::string savedText(const Texts& l10n, const std::string& shown) {
  return l10n ? l10n->service_invoice_dialog_file_save_complete(shown)
              : "Die Datei wurde erfolgreich unter „" + shown + "“ gespeichert";
}
// What a call that never reached the service (the connection is lost or being restored) shows.
inline std::string unreachableText(const Texts& l10n) {
  return l10n ? l10n->service_public_data_error_message_host_not_reachable()
              : "Der Server ist derzeit nicht erreichbar. Bitte versuchen Sie es später erneut.";
}
// The order and cancellation texts say that the day can no longer be changed: a call that never
// reached the service says so instead.
inline std::string unreachableOr(const Texts& l10n, const std::exception_ptr& failure,
                                 std::string fallback) {
  return ErrorText::kind(failure) == FailureKind::connectionLost ? unreachableText(l10n) : fallback;
}
// A text that only says what failed is followed by why, when the service could not be reached.
inline std::string withUnreachableReason(const Texts& l10n, const std::exception_ptr& failure,
                                         std::string fallback) {
  if (ErrorText::kind(failure) != FailureKind::connectionLost) return fallback;
  return fallback + " " + unreachableText(l10n);
}
inline std::string mealPlanDownloadFailedMessage(const Texts& l10n, std::exception_ptr failure) {
  return FileDownloadService::downloadFailedMessage(l10n.get(), failure,
                                                    FileDownloadDocumentType::mealPlan);
}

}  // namespace mensalo::calendar_texts

/*
 * Runs a customer's password change from an account card. run() asks for both passwords in a
 * dialog, hands them to the authentication service and, after a refusal, asks again with the same
 * texts and the reason, until the change succeeds or the dialog is closed. An await may outlast
 * the card, so run() looks at its alive token before it touches the widget again. After a success
 * it stores the settings and showSuccess() confirms the change.
 */
#include "src/screens/account/card_button_change_password.h"

#include <gtkmm/label.h>

#include "src/screens/screen_services.h"

#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/provider/service_provider.h"
#include "src/screens/account/account_widgets.h"
#include "src/screens/account/change_password_dialog.h"
#include "src/services/authentication_service.h"
#include "src/services/settings_service.h"
#include "src/services/util_service.h"
#include "src/widgets/default_dialog.h"

namespace mensalo {
namespace {

using accounts::text;
using AL = AppLocalizations;

Future<void> showSuccess(Gtk::Widget& context) {
  auto l10n = AppLocalizations::of(context);
  DefaultDialogParams params;
  params.title = text(l10n, &AL::screen_change_password_dialog_success_title, "Password changed");
  params.children = {
      accounts::paragraph(text(l10n, &AL::screen_change_password_dialog_success_message,
                               "Your password has been updated."),
                          "change_password_success_message")};
  params.showSubmit = true;
  params.submitLabel = text(l10n, &AL::util_alert_dialog_action_ok, "OK");
  params.maxWidth = 520;
  auto dialog = std::make_unique<DefaultDialog>(std::move(params));
  dialog->set_name(CardButtonChangePassword::kSuccessDialogName);
  co_await UtilService::openDialog(context, std::move(dialog));
}

}  // namespace

// The base class takes its texts before there is a widget to look them up from, so they come from
// the current localizations.
CardButtonChangePassword::CardButtonChangePassword()
    : AccountActionCard(
          kName, icons::kLock,
          text(AppLocalizations::current(), &AL::widget_card_button_change_password_title,
               "Passwort ändern"),
          text(AppLocalizations::current(), &AL::widget_card_button_change_password_sub_title,
               "Vergeben Sie sich ein neues Passwort")) {}

Future<void> CardButtonChangePassword::run() {
  std::weak_ptr<bool> alive = aliveToken();
  ChangePasswordDialogResult typed;
  std::string refusal;
  // A refused change brings the dialog back with what was typed and why, until the change
  // succeeds or the dialog is closed.
  for (;;) {
    std::optional<ChangePasswordDialogResult> answer;
    // An exception from the dialog leaves answer empty and so counts as closing it without an
    // answer.
    try {
      Future<std::optional<ChangePasswordDialogResult>> closed =
          ChangePasswordDialog::show(*this, typed, refusal);
      answer = co_await closed;
    } catch (...) {
    }
    if (!answer || alive.expired() || !shown()) co_return;
    // The services and settings are looked up through the card now, because after the next await
    // the card may no longer exist to ask.
    ServiceProvider* provider = ServiceProvider::maybeOf(*this);
    AuthenticationService* auth = &authenticationServiceOf(provider);
    SettingsService* settingsService = &settingsServiceOf(provider);
    std::shared_ptr<Settings> settings = provider ? provider->settings : nullptr;
    setRunning(true);
    // The exception is kept rather than handled in the catch block, so that both outcomes pass the
    // same check for a vanished card and the same reset of the running state.
    std::exception_ptr failure;
    try {
      auto user = auth->currentUser;
      if (!user) throw AuthenticationStateError("Nobody is signed in");
      co_await auth->changePassword(user, answer->oldPassword, answer->newPassword);
    } catch (...) {
      failure = std::current_exception();
    }
    if (!failure && settings) {
      // The remembered key was renewed with the password: it is stored even when the card has
      // gone meanwhile, or the next start would sign in with a key the backend no longer takes.
      unawaited(settingsService->saveSettings(settings));
    }
    if (alive.expired() || !shown()) co_return;
    setRunning(false);
    if (!failure) break;
    auto l10n = AppLocalizations::of(*this);
    // Both texts go back into the next round's dialog; the first round starts with empty ones and
    // no refusal.
    typed = *answer;
    refusal = UtilService::wampErrorMessageOrFallback(
                  failure, text(l10n, &AL::service_auth_error_message_change_password_failed,
                                "Failed to change password."))
                  .value_or("");
  }
  co_await showSuccess(*this);
}

}  // namespace mensalo

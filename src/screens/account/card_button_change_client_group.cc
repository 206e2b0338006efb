/*
 * Runs the change of client group behind a card: a tap opens the dialog with the offered groups,
 * the answer goes to the authentication service, and the settings are saved on success. After each
 * wait the coroutine checks that the card still exists and is in a window before using it. The
 * running state covers the request, not the time the dialog is open.
 */
#include "src/screens/account/card_button_change_client_group.h"

#include "src/screens/screen_services.h"

#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/provider/service_provider.h"
#include "src/screens/account/account_widgets.h"
#include "src/screens/account/change_client_group_dialog.h"
#include "src/services/authentication_service.h"
#include "src/services/settings_service.h"
#include "src/services/util_service.h"

namespace mensalo {

using accounts::text;
using AL = AppLocalizations;

CardButtonChangeClientGroup::CardButtonChangeClientGroup(std::vector<ClientGroup> offered)
    : AccountActionCard(
          kName, icons::kSchool,
          text(AppLocalizations::current(), &AL::widget_card_button_change_client_group_title,
               "Kundengruppe ändern"),
          text(AppLocalizations::current(), &AL::widget_card_button_change_client_group_sub_title,
               "Passen Sie Ihre Kundengruppe an")),
      offered_(std::move(offered)) {}

Future<void> CardButtonChangeClientGroup::run() {
  std::weak_ptr<bool> alive = aliveToken();
  std::optional<ChangeClientGroupDialogResult> answer;
  // A dialog that fails is treated like one closed without an answer: run() ends quietly.
  try {
    answer = co_await ChangeClientGroupDialog::show(*this, offered_);
  } catch (...) {
  }
  // The token must be tested before shown(), which reads members of the card.
  if (!answer || alive.expired() || !shown()) co_return;
  ServiceProvider* provider = ServiceProvider::maybeOf(*this);
  AuthenticationService* auth = &authenticationServiceOf(provider);
  SettingsService* settingsService = &settingsServiceOf(provider);
  // Holding the shared_ptr keeps this record alive across the request, even if another provider is
  // installed meanwhile.
  std::shared_ptr<Settings> settings = provider ? provider->settings : nullptr;
  setRunning(true);
  std::exception_ptr failure;
  try {
    auto user = auth->currentUser;
    // Thrown inside the try, so that a missing user takes the same path as a failed request.
    if (!user) throw AuthenticationStateError("Nobody is signed in");
    std::optional<std::string> groupId;
    if (answer->newClientGroup) groupId = answer->newClientGroup->id;
    co_await auth->changeClientGroup(user, answer->cancelContract, groupId, answer->hint);
  } catch (...) {
    // Kept until after the check below, so that neither outcome touches a card that has gone.
    failure = std::current_exception();
  }
  if (alive.expired() || !shown()) co_return;
  // Neither the message nor the saving is waited for, so the card takes taps again at once.
  if (failure) {
    unawaited(UtilService::showError(*this, kFailedText));
  } else if (settings) {
    unawaited(settingsService->saveSettings(settings));
  }
  setRunning(false);
}

}  // namespace mensalo

// The push notification switch of the settings screen.
#include "src/generated/i18n/app_localizations.h"
#include "src/models/settings.h"
#include "src/models/user.h"
#include "src/screens/account/account_widgets.h"
#include "src/screens/settings/push_for_all_dialog.h"
#include "src/screens/settings/settings_screen.h"
#include "src/services/push_service.h"
#include "src/services/settings_service.h"
#include "src/services/util_service.h"

namespace mensalo {

using accounts::text;
using AL = AppLocalizations;

// Turns push notifications on or off for the signed-in user by editing the shared settings record,
// calling the push service and saving the record. pushInProgress_ keeps a second change from
// starting while one is suspended at a co_await; with no user there is nothing to change, so the
// page is only rebuilt.
Future<void> SettingsScreen::setPush(bool on) {
  auto user = currentUser();
  if (pushInProgress_ || !user) {
    rebuild();
    co_return;
  }
  // The screen can be destroyed while a call is awaited, so the services and the record are held
  // in locals, and members are touched after a co_await only once the token has been checked.
  std::weak_ptr<bool> alive = aliveToken();
  auto record = settings();
  PushService* push = pushService_;
  SettingsService* store = settingsService_;
  // The context the push service reports at: none once the screen has gone.
  auto context = [this, alive]() -> Gtk::Widget* {
    // This is evaluated afresh at each use, and the token is tested first because shown() needs a
    // living screen.
    return !alive.expired() && shown() ? this : nullptr;
  };
  // Copied before the first change, so that an abandoned question can put the list back.
  const std::vector<std::string> kept = record->pushNotificationUsernames;
  pushInProgress_ = true;
  rebuild();
  std::exception_ptr failure;
  try {
    record->initialPushPermissionPromptHandled = true;
    if (!on) {
      record->setPushNotificationForUser(*user, false);
      // Other stored users may still want push after this one is taken out; then the service is
      // set up again for them instead of being unregistered.
      if (record->pushNotification()) {
        const bool ready = co_await push->setup(context(), record);
        if (!ready) record->setPushNotificationForAllUsers(false);
      } else {
        co_await push->unregister(context(), record, true);
      }
      co_await store->saveSettings(record);
    } else {
      record->setPushNotificationForUser(*user, true);
      bool othersOff = false;
      // With two stored users, the current one and another whose push is off, othersOff becomes
      // true and the dialog asks; with the current user alone it stays false.
      for (const auto& stored : record->users) {
        if (stored && stored->username != user->username &&
            !record->isPushNotificationEnabledFor(stored.get())) {
          othersOff = true;
        }
      }
      if (othersOff && context() != nullptr) {
        std::optional<bool> all = co_await PushForAllDialog::show(*this);
        // If the screen went away during the question, the usernames are restored and neither
        // enable nor save runs.
        if (context() == nullptr) {
          record->restorePushNotificationUsernames(kept);
          if (!alive.expired()) pushInProgress_ = false;
          co_return;
        }
        // The comparison holds only for an explicit yes; a dismissed dialog gives no value and
        // leaves the others as they were.
        if (all == true) record->setPushNotificationForAllUsers(true);
      }
      const bool enabled = co_await push->enable(context(), record, true);
      if (!enabled) record->setPushNotificationForAllUsers(false);
      co_await store->saveSettings(record);
      if (!enabled && context() != nullptr) {
        unawaited(UtilService::showError(
            *this, text(AppLocalizations::of(*this),
                        &AL::screen_settings_error_message_push_permission_denied)));
      }
    }
  } catch (...) {
    // C++ forbids co_await inside a catch handler, so the exception is kept and dealt with after
    // the block.
    failure = std::current_exception();
  }
  if (failure) {
    try {
      // The record is saved as it now stands; an error here is dropped so that the first failure
      // is the one reported.
      co_await store->saveSettings(record);
    } catch (...) {
    }
    if (context() == nullptr) {
      try {
        co_await push->disableLocalPush();
      } catch (...) {
      }
    } else {
      UtilService::showWampErrorOrFallback(
          *this, failure,
          text(AppLocalizations::of(*this), &AL::service_push_error_message_activate_failed));
    }
  }
  if (alive.expired()) co_return;
  pushInProgress_ = false;
  if (shown()) rebuild();
}

}  // namespace mensalo

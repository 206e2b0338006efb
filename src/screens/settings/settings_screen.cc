/*
 * Draws the settings page and carries out what its switches and cards ask for. start picks the
 * services, which the handlers use without a null check, so it has to run before them. build reads
 * the record and the user afresh; a handler changes one of them, starts a save or a service call
 * and rebuilds, so a refused change shows as a switch that has gone back. The coroutines take an
 * alive token before they wait and test it before touching the screen again. Running flags make a
 * switch insensitive while its call is open.
 */
#include "src/screens/settings/settings_screen.h"

#include "src/screens/screen_services.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include "mensalo/router/router.h"
#include "mensalo/ui/icon_glyph.h"
#include "src/extensions/icon_glyphs.h"
#include "src/extensions/secure_random.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/cart.h"
#include "src/models/settings.h"
#include "src/models/user.h"
#include "src/provider/service_provider.h"
#include "src/screens/account/account_widgets.h"
#include "src/screens/account/card_button_change_password.h"
#include "src/screens/cart/cart_order_dialog.h"
#include "src/screens/settings/settings_delete_dialog.h"
#include "src/screens/settings/theme_mode_dialog.h"
#include "src/services/authentication_service.h"
#include "src/services/calendar_service.h"
#include "src/services/error_text.h"
#include "src/services/push_service.h"
#include "src/services/settings_service.h"
#include "src/services/util_service.h"
#include "src/widgets/card_button.h"
#include "src/widgets/switch_row.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

using accounts::text;
using AL = AppLocalizations;

// Returns a reference, so the same function serves for reading and for writing a flag. The changes
// case leaves the switch and meets the final return, which gives the function a result on each
// path.
std::optional<bool>& flagOf(Client& client, SettingsScreen::Mail mail) {
  switch (mail) {
    case SettingsScreen::Mail::orders:
      return client.enableOrderConfirmationMailForOrders;
    case SettingsScreen::Mail::cancellations:
      return client.enableOrderConfirmationMailForCancellations;
    case SettingsScreen::Mail::changes:
      break;
  }
  return client.enableOrderConfirmationMailForChanges;
}

// A missing cart or a missing entry list counts as empty.
bool cartHasEntries(const CalendarService& calendar) {
  return calendar.cart() && calendar.cart()->entries && !calendar.cart()->entries->empty();
}

}  // namespace

SettingsScreen::SettingsScreen(bool loggedIn)
    : AccountScreen("screen_settings", kHeaderImage), loggedIn(loggedIn) {}

SettingsScreen::~SettingsScreen() = default;

std::string SettingsScreen::title() const {
  return text(AppLocalizations::of(*this), &AL::navigation_drawer_label_settings, "Einstellungen");
}

// The pointers are borrowed; a service the provider does not name is replaced by the program's
// shared instance.
void SettingsScreen::start(ServiceProvider& provider) {
  authenticationService_ = &authenticationServiceOf(&provider);
  settingsService_ = &settingsServiceOf(&provider);
  pushService_ = provider.pushService ? provider.pushService : &PushService::instance();
  calendarService_ =
      provider.calendarService ? provider.calendarService : &CalendarService::instance();
}

// Never null: without a provider or a record a new default record is made on each call, so a
// change to such a record is lost unless that same object is saved.
std::shared_ptr<Settings> SettingsScreen::settings() {
  auto record = ServiceProvider::maybeOf(*this) ? ServiceProvider::settingsOf(*this) : nullptr;
  return record ? record : std::make_shared<Settings>();
}

// Null before start has run as well as when no user is set, so callers have to test the result.
std::shared_ptr<User> SettingsScreen::currentUser() const {
  return authenticationService_ ? authenticationService_->currentUser : nullptr;
}

Future<void> SettingsScreen::save(std::shared_ptr<Settings> record) {
  return settingsService_->saveSettings(std::move(record));
}

// The child names derive from the row's: "settings_push" gives "settings_push_switch" and
// "settings_push_card".
void SettingsScreen::addSwitch(Gtk::Box& body, const std::string& name, const std::string& title,
                               const std::string& subtitle, bool value, bool sensitive,
                               std::function<void(bool)> changed) {
  auto* row = Gtk::make_managed<SwitchRow>(title, subtitle, value);
  row->set_name(name);
  row->property_margin_start() = 16;
  row->property_margin_end() = 16;
  row->property_margin_top() = 10;
  row->property_margin_bottom() = 10;
  row->toggle().set_name(name + "_switch");
  row->toggle().set_sensitive(sensitive);
  // Connected after the row was built with its value, so the initial state does not count as a
  // change by the user.
  row->onChanged(std::move(changed));
  auto* card = Gtk::make_managed<CardButton>(row);
  card->set_name(name + "_card");
  body.pack_start(*card, false, false);
}

// The same action serves the tap and the keyboard, and title and subtitle are joined as the text
// handed over for the keyboard card. A null trailing widget is allowed.
void SettingsScreen::addCard(Gtk::Box& body, const std::string& name, const std::string& title,
                             const std::string& subtitle, std::function<void()> tap,
                             Gtk::Widget* trailing, CardButtonVariant variant) {
  CardButtonListTileParams params;
  params.titleText = title;
  params.subtitleText = subtitle;
  params.onTap = tap;
  params.trailing = trailing;
  params.variant = variant;
  params.listTileKey = name + "_tile";
  CardButton* card = CardButton::listTile(std::move(params));
  card->set_name(name);
  accounts::makeKeyboardCard(*card, title + ", " + subtitle, tap);
  body.pack_start(*card, false, false);
}

void SettingsScreen::build(Gtk::Box& body) {
  auto l10n = AppLocalizations::of(*this);
  auto record = settings();
  auto user = currentUser();
  // Valid for this build only. The handlers below do not capture it but look the user up again, as
  // the client may have been replaced by then.
  Client* client = user && user->client ? &*user->client : nullptr;
  const ColorScheme& scheme = WidgetTheme::current().colorScheme;

  if (loggedIn) {
    addSwitch(body, "settings_biometrics", text(l10n, &AL::screen_settings_title_biometric_login),
              text(l10n, &AL::screen_settings_sub_title_biometric_login), record->enableBiometrics,
              !biometricsRunning_, [this](bool on) { unawaited(setBiometrics(on)); });
  }

  auto* mode = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* modeLabel = Gtk::make_managed<Gtk::Label>(
      ThemeModeDialog::label(l10n, ThemeModeDialog::storedMode(*record)));
  modeLabel->set_name("settings_theme_mode_label");
  setWidgetCss(*modeLabel, "color:" + scheme.primary.toCss() + ";");
  mode->pack_start(*modeLabel, false, false);
  // The chevron points onward in the reading direction, so it is mirrored for right-to-left text.
  const bool rtl = Gtk::Widget::get_default_direction() == Gtk::TEXT_DIR_RTL;
  auto* chevron =
      Gtk::make_managed<ui::IconGlyph>(rtl ? icons::kChevronLeft : icons::kChevronRight, 24);
  chevron->setColor(toRgba(scheme.primary));
  mode->pack_start(*chevron, false, false);
  addCard(
      body, "settings_theme_mode", text(l10n, &AL::screen_settings_title_dark_mode),
      text(l10n, &AL::screen_settings_sub_title_dark_mode),
      [this]() { unawaited(chooseThemeMode()); }, mode, CardButtonVariant::none);

  if (loggedIn) {
    addSwitch(body, "settings_push", text(l10n, &AL::screen_settings_title_push),
              text(l10n, &AL::screen_settings_sub_title_push),
              record->isPushNotificationEnabledFor(user.get()), !pushInProgress_,
              [this](bool on) { unawaited(setPush(on)); });
    // The three mail switches differ only in their flag, name and texts, so a table of catalogue
    // methods feeds one loop.
    struct MailEntry {
      Mail mail;
      const char* name;
      std::string (AppLocalizations::*title)() const;
      std::string (AppLocalizations::*subtitle)() const;
    };
    const MailEntry mails[] = {
        {Mail::orders, "settings_mail_orders",
         &AL::screen_settings_title_order_confirmation_mail_orders,
         &AL::screen_settings_sub_title_order_confirmation_mail_orders},
        {Mail::cancellations, "settings_mail_cancellations",
         &AL::screen_settings_title_order_confirmation_mail_cancellations,
         &AL::screen_settings_sub_title_order_confirmation_mail_cancellations},
        {Mail::changes, "settings_mail_changes",
         &AL::screen_settings_title_order_confirmation_mail_changes,
         &AL::screen_settings_sub_title_order_confirmation_mail_changes},
    };
    for (const MailEntry& entry : mails) {
      // An unset flag shows as off. Without a client the switch is off too, and insensitive, since
      // there is nothing to change.
      const bool value = client != nullptr && flagOf(*client, entry.mail).value_or(false);
      addSwitch(body, entry.name, text(l10n, entry.title), text(l10n, entry.subtitle), value,
                client != nullptr && !mailCallRunning_,
                [this, mail = entry.mail](bool on) { unawaited(setMail(mail, on)); });
    }
    addSwitch(body, "settings_order_without_cart", text(l10n, &AL::screen_settings_title_cart),
              text(l10n, &AL::screen_settings_sub_title_cart), record->orderWithoutCart,
              !cartOrderRunning_, [this](bool on) { unawaited(setOrderWithoutCart(on)); });
    // The hint concerns the cart, so the switch can be moved only while orders go through the
    // cart.
    addSwitch(body, "settings_cart_hint", text(l10n, &AL::screen_settings_title_cart_hint),
              text(l10n, &AL::screen_settings_sub_title_cart_hint), record->cartHint,
              !record->orderWithoutCart, [this](bool on) { setCartHint(on); });
  }

  addCard(
      body, "settings_service_modal_reset",
      text(l10n, &AL::screen_settings_title_service_modal_hidden_reset),
      text(l10n, &AL::screen_settings_sub_title_service_modal_hidden_reset),
      [this]() { unawaited(resetHiddenNotices()); }, nullptr, CardButtonVariant::none);

  if (loggedIn) {
    body.pack_start(*Gtk::make_managed<CardButtonChangePassword>(), false, false);
  }

  addCard(
      body, "settings_language", text(l10n, &AL::screen_settings_title_language),
      text(l10n, &AL::screen_settings_sub_title_language),
      [this]() {
        if (Router* router = Router::of(*this)) {
          // The language page is reached below both parents, and the path keeps to the one that
          // fits the login state.
          router->push(std::string(loggedIn ? "/login" : "/logout") + "/settings/language");
        }
      },
      nullptr, CardButtonVariant::none);

  addCard(
      body, "settings_delete", text(l10n, &AL::screen_settings_title_delete_settings),
      text(l10n, &AL::screen_settings_sub_title_delete_settings),
      [this]() { unawaited(deleteSettings()); }, nullptr, CardButtonVariant::errorForeground);
}

Future<void> SettingsScreen::chooseThemeMode() {
  std::weak_ptr<bool> alive = aliveToken();
  try {
    co_await ThemeModeDialog::show(*this, settings(), *settingsService_);
  } catch (...) {
  }
  // The token is tested first: shown and rebuild would read a destroyed screen. The page is
  // rebuilt even if the dialog failed, so the label follows whatever the record holds now.
  if (!alive.expired() && shown()) rebuild();
}

// Turning off is saved at once. Turning on sets the flag in the record, runs the check and saves
// only if the check passed and the page is still shown.
Future<void> SettingsScreen::setBiometrics(bool on) {
  std::weak_ptr<bool> alive = aliveToken();
  auto record = settings();
  record->enableBiometrics = on;
  if (!on) {
    unawaited(save(record));
    rebuild();
    co_return;
  }
  AuthenticationService* auth = authenticationService_;
  // Set before the rebuild, which then draws the switch on but insensitive while the check runs.
  biometricsRunning_ = true;
  rebuild();
  bool recognised = false;
  try {
    // An exception leaves recognised at false, so a failed check and a refused one take the same
    // path.
    recognised = co_await auth->checkBiometrics(record);
  } catch (...) {
  }
  // Leaving the page during the check counts as a refusal. The record is held by this coroutine
  // and can be put right even when the screen itself is gone.
  const bool present = !alive.expired() && shown();
  if (!recognised || !present) {
    // Not kept without a check that passed; nothing was saved.
    record->enableBiometrics = false;
  }
  // The lines below touch members, so a destroyed screen has to end here.
  if (alive.expired()) co_return;
  biometricsRunning_ = false;
  if (!present) co_return;
  if (recognised) unawaited(save(record));
  rebuild();
  if (!recognised) {
    unawaited(UtilService::showError(
        *this, text(AppLocalizations::of(*this), &AL::screen_settings_error_message_biometric_login,
                    "Fehler beim Prüfen der biometrischen Daten!")));
  }
}

// The flag is changed first so that the page shows the new state, and goes back if the call fails.
// With orders on and the others off, turning changes on sends orders true, changes true and
// cancellations false.
Future<void> SettingsScreen::setMail(Mail mail, bool on) {
  auto user = currentUser();
  if (mailCallRunning_ || !user || !user->client) {
    // One call at a time: a switch moved meanwhile goes back.
    rebuild();
    co_return;
  }
  std::weak_ptr<bool> alive = aliveToken();
  AuthenticationService* auth = authenticationService_;
  // Used only before the wait. Afterwards the client is reached through user again, because this
  // reference could then be stale.
  Client& client = *user->client;
  const bool old = flagOf(client, mail).value_or(false);
  flagOf(client, mail) = on;
  const bool orders = client.enableOrderConfirmationMailForOrders.value_or(false);
  const bool cancellations = client.enableOrderConfirmationMailForCancellations.value_or(false);
  const bool changes = client.enableOrderConfirmationMailForChanges.value_or(false);
  mailCallRunning_ = true;
  rebuild();
  std::exception_ptr failure;
  try {
    // The call takes all three flags and not just the changed one. Its order is cancellations,
    // changes, orders, which differs from the order of the enum; three bools swapped by mistake
    // would still compile.
    co_await auth->setOrderConfirmationMailSettings(cancellations, changes, orders);
  } catch (...) {
    // Kept for later, so that the flag and the page are back in order before the message appears.
    failure = std::current_exception();
  }
  // Only the switch that failed goes back; the client may have been read anew meanwhile.
  if (failure && user->client) flagOf(*user->client, mail) = old;
  // The flag above is restored before this check, since the user record is held by the coroutine
  // and can outlive the screen.
  if (alive.expired()) co_return;
  mailCallRunning_ = false;
  if (!shown()) co_return;
  rebuild();
  if (failure) {
    UtilService::showWampErrorOrFallback(
        *this, failure,
        text(AppLocalizations::of(*this),
             &AL::screen_settings_error_message_order_confirmation_mail,
             "Die Einstellung zur Bestätigungsmail konnte nicht gespeichert werden."));
  }
}

// Turning on with a filled cart first asks and then orders the cart; a refusal, a failure or a
// page left meanwhile ends without a change to the record. Turning off, or turning on with an
// empty cart, goes straight to the save.
Future<void> SettingsScreen::setOrderWithoutCart(bool on) {
  if (cartOrderRunning_) {
    rebuild();
    co_return;
  }
  std::weak_ptr<bool> alive = aliveToken();
  auto record = settings();
  CalendarService* calendar = calendarService_;
  if (on && cartHasEntries(*calendar)) {
    // Stays set through both the question and the order, so a second switch movement in between
    // only redraws the page.
    cartOrderRunning_ = true;
    rebuild();
    std::optional<bool> answer;
    try {
      answer = co_await CartOrderDialog::show(*this);
    } catch (...) {
    }
    if (alive.expired()) co_return;
    // Neither false nor a missing answer equals true, so a dismissed dialog counts as a no.
    if (answer != true || !shown()) {
      cartOrderRunning_ = false;
      rebuild();
      co_return;
    }
    // Still false after an exception, so a failed order is handled like a refused one.
    bool ordered = false;
    try {
      ordered = co_await calendar->orderCallerCart(*this);
    } catch (...) {
    }
    if (alive.expired()) co_return;
    cartOrderRunning_ = false;
    if (!shown()) co_return;
    // Without cart only once the cart is ordered: nothing in it may be left behind unordered.
    if (!ordered) {
      rebuild();
      co_return;
    }
  }
  record->orderWithoutCart = on;
  // The hint follows the opposite way: ordering without the cart turns it off, and going back to
  // the cart turns it on, whatever it was before.
  record->cartHint = !on;
  unawaited(save(record));
  rebuild();
}

// Nothing is awaited here, so the screen cannot vanish midway and no alive token is needed.
void SettingsScreen::setCartHint(bool on) {
  auto record = settings();
  record->cartHint = on;
  unawaited(save(record));
  rebuild();
}

Future<void> SettingsScreen::resetHiddenNotices() {
  std::weak_ptr<bool> alive = aliveToken();
  auto record = settings();
  // The list is emptied in place and the whole record is saved with it, so the other settings keep
  // their values.
  record->hiddenServiceModalHashes.clear();
  try {
    co_await save(record);
  } catch (...) {
  }
  if (alive.expired() || !shown()) co_return;
  rebuild();
  auto l10n = AppLocalizations::of(*this);
  unawaited(UtilService::showInfo(
      *this, text(l10n, &AL::screen_settings_service_modal_hidden_reset_info_message),
      text(l10n, &AL::screen_settings_service_modal_hidden_reset_info_title)));
}

// Asks first and then has the authentication service remove the profiles, handing it the old
// record and a new one with default values. The old record is fetched before the question, so the
// coroutine holds it even if the screen goes away.
Future<void> SettingsScreen::deleteSettings() {
  std::weak_ptr<bool> alive = aliveToken();
  auto record = settings();
  AuthenticationService* auth = authenticationService_;
  // The installation's identifier outlives the deletion: it is copied from the old record, and a
  // new random one is made only if it is absent or empty.
  const std::string installation = record->installationUuid && !record->installationUuid->empty()
                                       ? *record->installationUuid
                                       : secureUuidV4();
  std::optional<bool> answer;
  try {
    answer = co_await SettingsDeleteDialog::show(*this);
  } catch (...) {
  }
  // Only a plain yes goes on. A screen destroyed during the question also stops the deletion,
  // before anything has been changed.
  if (answer != true || alive.expired()) co_return;
  auto fresh = std::make_shared<Settings>(installation);
  std::exception_ptr failure;
  try {
    co_await auth->removeAllProfiles(record, fresh);
  } catch (...) {
    failure = std::current_exception();
  }
  // The removal has run to its end by now; only the redraw and the message depend on the page
  // still being shown.
  if (alive.expired() || !shown()) co_return;
  rebuild();
  if (failure) {
    unawaited(UtilService::showError(
        *this,
        ErrorText::orFallback(failure, text(AppLocalizations::of(*this),
                                            &AL::screen_settings_error_message_delete_settings,
                                            "Die Einstellungen konnten nicht gelöscht werden."))));
  }
}

}  // namespace mensalo

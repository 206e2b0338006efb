/*
 * Shows one stored profile with two cards, one to remove it and one to sign it in. The user is
 * looked up by username on each use instead of being kept, so a build after the profile has gone
 * adds nothing. Settings and status events ask for a rebuild. A sign-in tap goes through signIn
 * either to the dialog or to signInSilently, and both then use followSignIn. These paths and the
 * removal end in leave, which acts once.
 */
#include "src/screens/profiles/profiles_edit_view.h"

#include <gtkmm/box.h>

#include "mensalo/router/router.h"
#include "src/extensions/icon_glyphs.h"
#include "src/extensions/text.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/settings.h"
#include "src/models/user.h"
#include "src/provider/service_provider.h"
#include "src/screens/account/account_widgets.h"
#include "src/screens/login/login_dialog.h"
#include "src/services/authentication_service.h"
#include "src/services/settings_service.h"
#include "src/themes/theme.h"
#include "src/widgets/card_button.h"
#include "src/widgets/leading_circle.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

using accounts::text;
using AL = AppLocalizations;

// Each colour falls back on its own: a variant that sets only the background still takes its icon
// colour from the scheme.
LeadingCircle* leadingFor(CardButtonVariant variant, char32_t icon) {
  const Theme& theme = WidgetTheme::current();
  const CardButtonVariantThemeData* style =
      theme.cardButton ? &theme.cardButton->styleFor(variant) : nullptr;
  return Gtk::make_managed<LeadingCircle>(
      icon,
      style && style->iconBackgroundColor ? *style->iconBackgroundColor : theme.colorScheme.primary,
      style && style->iconColor ? *style->iconColor : theme.colorScheme.onPrimary);
}

}  // namespace

ProfilesEditView::ProfilesEditView(std::string username)
    : AccountScreen("screen_profiles_edit", ProfilesEditView::kHeaderImage),
      username(std::move(username)) {}

ProfilesEditView::~ProfilesEditView() = default;

// The username replaces a blank given name even when there is a surname: username "4711" with
// surname "Berg" gives "4711 Berg". The last trim drops the space left over when the surname is
// blank.
std::string ProfilesEditView::nameOf(const User& user) {
  const VCardName* entry = nullptr;
  if (user.client && user.client->vCard && !user.client->vCard->names.empty()) {
    entry = &user.client->vCard->names.front();
  }
  std::string given = entry ? trimmed(entry->givenName.value_or("")) : std::string();
  if (given.empty()) given = user.username.value_or("");
  const std::string surname = entry ? trimmed(entry->surname.value_or("")) : std::string();
  return trimmed(given + " " + surname);
}

std::shared_ptr<User> ProfilesEditView::profile() const {
  auto* self = const_cast<ProfilesEditView*>(this);
  // The provider is looked for first, so a view without one above it gets null here and settingsOf
  // is not called.
  auto settings = ServiceProvider::maybeOf(*self) ? ServiceProvider::settingsOf(*self) : nullptr;
  if (!settings) return nullptr;
  for (const auto& user : settings->users) {
    if (user && user->username == username) return user;
  }
  return nullptr;
}

// Matching the service's current user is not enough, the stored user's own status must be loggedIn
// too. While a sign-in is in progress this is false.
bool ProfilesEditView::isCurrentSignedIn(const User& user) const {
  const auto& current = authenticationService_ ? authenticationService_->currentUser : nullptr;
  return current && current->username == user.username && user.authenticationStatus &&
         user.authenticationStatus->loginState == LoginState::loggedIn;
}

void ProfilesEditView::start(ServiceProvider& provider) {
  authenticationService_ = &provider.service<AuthenticationService>();
  SettingsService* settings = &provider.service<SettingsService>();
  // The listeners capture this, so each tests the weak token first and does nothing once it has
  // expired.
  std::weak_ptr<bool> alive = aliveToken();
  settingsSubscription_ = settings->onChange().listen([this, alive](const auto&) {
    if (!alive.expired()) rebuild();
  });
  if (auto user = profile()) {
    // The sign-in entry shows how far a sign-in of this profile has come.
    statusSubscription_ =
        user->onAuthenticationStatusChange().listen([this, alive](const AuthenticationStatus&) {
          if (!alive.expired()) rebuild();
        });
  }
}

std::string ProfilesEditView::title() const {
  auto user = profile();
  return user ? nameOf(*user) : username;
}

void ProfilesEditView::build(Gtk::Box& body) {
  auto user = profile();
  if (!user) return;
  auto l10n = AppLocalizations::of(*this);
  const std::string name = nameOf(*user);

  // Inside the lambda the plain name would mean this local, which hides the method, hence the
  // explicit this. The same holds for signIn below.
  std::function<void()> remove = [this]() { this->remove(); };
  CardButtonListTileParams del;
  del.variant = CardButtonVariant::error;
  del.leading = leadingFor(CardButtonVariant::error, icons::kDelete);
  del.titleText = text(l10n, &AL::screen_profiles_edit_button_delete, "Löschen");
  del.subtitleText =
      l10n ? l10n->screen_profiles_button_sub_title_delete(name) : "Kunden " + name + " löschen";
  del.onTap = remove;
  del.showTrailingChevron = false;
  del.listTileKey = "profiles_edit_delete_tile";
  CardButton* deleteCard = CardButton::listTile(del);
  deleteCard->set_name("profiles_edit_delete");
  accounts::makeKeyboardCard(*deleteCard, *del.titleText + ", " + *del.subtitleText, remove);
  body.pack_start(*deleteCard, false, false);

  const bool current = isCurrentSignedIn(*user);
  // Stays empty for the profile that is already signed in: its card is drawn as primary and has no
  // action, though enabled is still set.
  std::function<void()> signIn;
  if (!current) signIn = [this]() { this->signIn(); };
  CardButtonListTileParams login;
  login.variant = current ? CardButtonVariant::primary : CardButtonVariant::none;
  LeadingCircle* circle = leadingFor(login.variant, icons::kPerson);
  const bool signingIn =
      user->authenticationStatus && user->authenticationStatus->loginState == LoginState::progress;
  // silentSignIn_ covers the time in which the status does not say progress yet; the ring then has
  // no fraction. A progress of 0 counts as not reported, 0.4 is passed on as 0.4.
  if (signingIn || silentSignIn_) {
    std::optional<double> fraction;
    if (signingIn && user->authenticationStatus->progress > 0) {
      fraction = user->authenticationStatus->progress;
    }
    circle->showProgress(fraction);
  }
  login.leading = circle;
  login.titleText = text(l10n, &AL::screen_profiles_button_title_login, "Anmelden");
  login.subtitleText =
      l10n ? l10n->screen_profiles_button_sub_title_login(name) : "Kunden " + name + " anmelden";
  login.onTap = signIn;
  login.enabled = true;
  login.listTileKey = "profiles_edit_login_tile";
  CardButton* loginCard = CardButton::listTile(login);
  loginCard->set_name("profiles_edit_login");
  accounts::makeKeyboardCard(*loginCard, *login.titleText + ", " + *login.subtitleText, signIn);
  body.pack_start(*loginCard, false, false);
}

// A second tap during a silent sign-in is ignored. Only a rememberMe of true together with a
// present password signs in silently, everything else opens the dialog.
void ProfilesEditView::signIn() {
  auto user = profile();
  if (!user || silentSignIn_) return;
  if (user->rememberMe != true || !isPresent(user->password)) {
    unawaited(LoginDialog::authenticateUserDialog(*this, false, user));
    // The dialog's result is not used here; the user's next status change is what closes the page.
    followSignIn(user);
    return;
  }
  unawaited(signInSilently(user));
}

// The user is taken by value so that the coroutine holds its own share across the co_await. A
// reference could dangle, as signIn returns without waiting.
Future<void> ProfilesEditView::signInSilently(std::shared_ptr<User> user) {
  std::weak_ptr<bool> alive = aliveToken();
  silentSignIn_ = true;
  rebuild();
  try {
    co_await LoginDialog::authenticateUser(*this, user);
  } catch (...) {
    // The sign-in reports its own failures.
  }
  // The view may have gone during the wait, so no member is touched before this test.
  if (alive.expired()) co_return;
  silentSignIn_ = false;
  rebuild();
  // Success and failure both leave the page. If it is not shown at this moment, followSignIn can
  // still leave on a later status event; once left_ is set, that listener returns early.
  if (shown()) leave();
  followSignIn(user);
}

// The listener holds its own subscription, so the watch needs no member and ends itself at the
// first status other than progress. Leaving does not wait for that outcome: the first event,
// progress included, closes the page if it is shown.
void ProfilesEditView::followSignIn(const std::shared_ptr<User>& user) {
  std::weak_ptr<bool> alive = aliveToken();
  auto watch = std::make_shared<Subscription>();
  *watch = user->onAuthenticationStatusChange().listen(
      [this, alive, watch](const AuthenticationStatus& status) {
        if (status.loginState != LoginState::progress) watch->cancel();
        if (alive.expired() || !shown() || left_) return;
        rebuild();
        leave();
      });
}

void ProfilesEditView::remove() {
  auto user = profile();
  if (!user || !authenticationService_) return;
  // Taken off the list at once; the sign-out and the save run on while the page goes.
  unawaited(authenticationService_->removeProfile(user, ServiceProvider::settingsOf(*this)));
  leave();
}

void ProfilesEditView::leave() {
  if (left_) return;
  // Set before the router is used, so that a second caller, such as a status event after a
  // removal, cannot pop another page.
  left_ = true;
  Router* router = Router::of(*this);
  if (router == nullptr) return;
  if (router->canPop()) {
    router->pop();
  } else {
    // With nothing to pop, the path decides which list to open: "/logout/profiles/4711" leads to
    // "/logout/profiles", a path without that prefix to "/login/profiles".
    const std::string path = router->state().uri.path;
    router->go(path.rfind("/logout", 0) == 0 ? "/logout/profiles" : "/login/profiles");
  }
}

}  // namespace mensalo

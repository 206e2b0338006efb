/*
 * Shows the stored profiles together with a card of support actions, side by side in a wide window
 * and stacked otherwise. build takes its two parts from buildColumn and buildActionCard, which
 * both read the settings and the catalogue afresh, so a rebuild after a settings change, a sign-in
 * or a return to the page shows the present state. Taps lead to addProfile for the login dialog,
 * to openEdit for a profile's page, or straight to the router. The loggedIn flag sets the route
 * prefix and decides whether registration is offered.
 */
#include "src/screens/profiles/profiles_screen.h"

#include <gtkmm/frame.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include "mensalo/router/router.h"
#include "mensalo/ui/icon_glyph.h"
#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/settings.h"
#include "src/models/user.h"
#include "src/provider/service_provider.h"
#include "src/screens/account/account_widgets.h"
#include "src/screens/login/login_dialog.h"
#include "src/screens/profiles/profile_card_button.h"
#include "src/services/authentication_service.h"
#include "src/services/public_data_service.h"
#include "src/services/settings_service.h"
#include "src/themes/theme_stylesheet.h"
#include "src/widgets/card_button.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

using accounts::text;
using AL = AppLocalizations;

constexpr int kEntryGap = 15;
constexpr int kPairGap = 15;
constexpr int kStackGap = 20;
constexpr int kPictureSize = 96;

// Tells buildActionCard which tap a section gets and whether a divider goes above it.
enum class Action { addUser, accessRecovery, registration, contact };

// One block of the action card. It is filled by position, so swapping two of the string fields
// would still compile and show texts in the wrong place. The name is also the stem for the widget
// names: "profiles_action_contact" yields "profiles_action_contact_title", "_text", "_tile" and
// "_button".
struct Section {
  Action action;
  std::string name;
  std::string title;
  std::string text;
  std::string buttonTitle;
  std::string buttonSubtitle;
  char32_t icon;
};

}  // namespace

ProfilesScreen::ProfilesScreen(bool loggedIn)
    : AccountScreen("screen_profiles", kHeaderImage), loggedIn(loggedIn) {}

ProfilesScreen::~ProfilesScreen() {
  // The map callback captures this without an alive token, so it is cut off before the members and
  // base classes are torn down.
  mapWatch_.disconnect();
}

// "/login" is the prefix of the signed-in area and "/logout" that of the signed-out one, whatever
// the words suggest. The contact and profile routes are built on it.
std::string ProfilesScreen::basePath() const {
  return loggedIn ? "/login" : "/logout";
}

std::string ProfilesScreen::title() const {
  return text(AppLocalizations::of(*this), &AL::screen_profiles_title, "Benutzerprofile");
}

// Class 0 is the stack without the support picture, 1 the stack with it, 2 the pair with it. The
// wide bound is tested first, so class 1 exists only while kSupportIconFrom is below kWideFrom.
int ProfilesScreen::widthClass(int windowWidth) const {
  if (windowWidth >= kWideFrom) return 2;
  return windowWidth >= kSupportIconFrom ? 1 : 0;
}

void ProfilesScreen::start(ServiceProvider& provider) {
  authenticationService_ = &provider.service<AuthenticationService>();
  SettingsService* settings = &provider.service<SettingsService>();
  // Service events can arrive after the view has gone, so both listeners test this token before
  // they touch it.
  std::weak_ptr<bool> alive = aliveToken();
  settingsSubscription_ = settings->onChange().listen([this, alive](const auto&) {
    if (!alive.expired()) rebuild();
  });
  authenticatedSubscription_ =
      authenticationService_->onAuthenticatedUser().listen([this, alive](const auto&) {
        if (!alive.expired()) rebuild();
      });
  // Back from a profile's page: what it changed shows.
  mapWatch_ = signal_map().connect([this]() { rebuild(); });
}

// Being the service's current user is not enough: the stored profile must itself be loggedIn and
// have the same username. A profile that is still signing in is therefore not selected and stays
// tappable.
bool ProfilesScreen::isSelected(const User& profile) const {
  const auto& current = authenticationService_ ? authenticationService_->currentUser : nullptr;
  return current && profile.authenticationStatus &&
         profile.authenticationStatus->loginState == LoginState::loggedIn &&
         profile.username == current->username;
}

void ProfilesScreen::build(Gtk::Box& body) {
  // These are plain pointers to widgets of the previous build. They are dropped before buildColumn
  // collects the new ones, and the list stays empty when no profile is stored.
  cards_.clear();
  const int width = widthClass(windowWidth());
  Gtk::Widget* column = buildColumn();
  Gtk::Widget* actions = buildActionCard(width >= 1);
  if (width == 2) {
    auto* pair = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, kPairGap);
    pair->set_name("profiles_pair");
    pair->set_homogeneous(true);
    pair->set_halign(Gtk::ALIGN_START);
    // In GTK a size request is a minimum; the start alignment is what keeps the pair from
    // stretching across the whole body.
    pair->set_size_request(kPairMaxWidth, -1);
    // Keeps the column at its own height when the action card beside it is taller.
    column->set_valign(Gtk::ALIGN_START);
    pair->pack_start(*column, true, true);
    pair->pack_start(*actions, true, true);
    body.pack_start(*pair, false, false);
  } else {
    auto* stack = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, kStackGap);
    stack->set_name("profiles_stack");
    stack->pack_start(*column, false, false);
    stack->pack_start(*actions, false, false);
    body.pack_start(*stack, false, false);
  }
}

Gtk::Widget* ProfilesScreen::buildColumn() {
  auto l10n = AppLocalizations::of(*this);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, kEntryGap);
  column->set_name("profiles_column");
  // Users without a username are left out, as the username names the card and forms the route to
  // the profile's page.
  std::vector<std::shared_ptr<User>> stored;
  if (auto settings = ServiceProvider::settingsOf(*this)) {
    for (const auto& user : settings->users) {
      if (user && user->username && !user->username->empty()) stored.push_back(user);
    }
  }
  // With nothing stored the column itself offers the new profile and returns early, without intro
  // text or cards.
  if (stored.empty()) {
    column->pack_start(
        *accounts::paragraph(text(l10n, &AL::screen_profiles_section_add_user_empty_title),
                             "profiles_empty_text"),
        false, false);
    std::function<void()> add = [this]() { addProfile(false); };
    CardButtonListTileParams params;
    params.icon = icons::kPersonAdd;
    params.titleText = text(l10n, &AL::screen_profiles_button_title_new_user);
    params.subtitleText = text(l10n, &AL::screen_profiles_button_sub_title_new_user);
    params.onTap = add;
    params.listTileKey = "profiles_add_user_tile";
    CardButton* card = CardButton::listTile(params);
    card->set_name("profiles_add_user");
    accounts::makeKeyboardCard(*card, *params.titleText + ", " + *params.subtitleText, add);
    column->pack_start(*card, false, false);
    return column;
  }
  column->pack_start(
      *accounts::paragraph(text(l10n, &AL::screen_profiles_intro_text), "profiles_intro_text"),
      false, false);
  const Tenant tenant = ServiceProvider::tenantOf(*this);
  for (const auto& user : stored) {
    const bool selected = isSelected(*user);
    // The selected profile gets no action, so its card does not open the edit page. The other taps
    // hold a share of the user, which keeps it alive until the tap even if the settings drop it.
    std::function<void()> tap;
    if (!selected) tap = [this, user]() { openEdit(user); };
    auto* card = Gtk::make_managed<ProfileCardButton>(user, selected, tap, true, tenant);
    // The dereference relies on the filter above, which lets no missing username through.
    card->card().set_name("profiles_card_" + *user->username);
    accounts::makeKeyboardCard(card->card(), ProfileCardButton::displayName(*user), tap);
    cards_.push_back(card);
    column->pack_start(*card, false, false);
  }
  return column;
}

Gtk::Widget* ProfilesScreen::buildActionCard(bool withPicture) {
  auto l10n = AppLocalizations::of(*this);
  // Has to stay the same test as the filter in buildColumn. The add entry stands in the column
  // when no profile qualifies and in this card when one does; if the tests differed, it could show
  // twice or not at all.
  const bool hasProfiles = [&] {
    auto settings = ServiceProvider::settingsOf(*this);
    if (!settings) return false;
    for (const auto& user : settings->users) {
      if (user && user->username && !user->username->empty()) return true;
    }
    return false;
  }();
  // The order here is the order on the card. Signed in with profiles it is add, recovery,
  // registration, contact; signed out without profiles only recovery and contact remain.
  std::vector<Section> sections;
  if (hasProfiles) {
    sections.push_back({Action::addUser, "profiles_action_add_user",
                        text(l10n, &AL::screen_profiles_button_title_new_user),
                        text(l10n, &AL::screen_profiles_section_add_user_sub_title),
                        text(l10n, &AL::screen_profiles_button_title_new_user),
                        text(l10n, &AL::screen_profiles_button_sub_title_new_user),
                        icons::kPersonAdd});
  }
  sections.push_back({Action::accessRecovery, "profiles_action_access_recovery",
                      text(l10n, &AL::screen_profiles_section_access_recovery_title),
                      text(l10n, &AL::screen_profiles_section_access_recovery_sub_title),
                      text(l10n, &AL::screen_profiles_button_title_access_recovery),
                      text(l10n, &AL::screen_profiles_button_sub_title_access_recovery),
                      icons::kLockReset});
  if (loggedIn) {
    sections.push_back({Action::registration, "profiles_action_registration",
                        text(l10n, &AL::screen_profiles_section_register_title),
                        text(l10n, &AL::screen_profiles_section_register_sub_title),
                        text(l10n, &AL::screen_profiles_button_title_register_user),
                        text(l10n, &AL::screen_profiles_button_sub_title_register_user),
                        icons::kAppRegistration});
  }
  sections.push_back({Action::contact, "profiles_action_contact",
                      text(l10n, &AL::screen_profiles_section_contact_title),
                      text(l10n, &AL::screen_profiles_section_contact_sub_title),
                      text(l10n, &AL::screen_profiles_button_title_contact_service_team),
                      text(l10n, &AL::screen_profiles_button_sub_title_contact_service_team),
                      icons::kCall});

  const ColorScheme& scheme = WidgetTheme::current().colorScheme;
  auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, kEntryGap);
  inner->property_margin() = 15;
  if (withPicture) {
    auto* picture = Gtk::make_managed<ui::IconGlyph>(icons::kSupportAgent, kPictureSize);
    picture->set_name("profiles_support_picture");
    picture->setColor(toRgba(scheme.primary.withAlpha(90)));
    picture->set_halign(Gtk::ALIGN_END);
    inner->pack_start(*picture, false, false);
  }
  for (const Section& section : sections) {
    // Recovery gets a line above it only when the add section comes before it. Without profiles
    // recovery is the first section, and the card would otherwise open with a divider.
    // Registration always follows recovery, so it needs no such test.
    const bool divided = section.action == Action::registration ||
                         (section.action == Action::accessRecovery && hasProfiles);
    if (divided) {
      auto* divider = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
      divider->set_name("profiles_action_divider");
      inner->pack_start(*divider, false, false);
    }
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    box->set_name(section.name);
    auto* heading = accounts::paragraph(section.title, section.name + "_title", "text-titleSmall");
    setWidgetCss(*heading, "font-weight:700;");
    box->pack_start(*heading, false, false);
    box->pack_start(*accounts::paragraph(section.text, section.name + "_text"), false, false);
    // The lambdas capture this and nothing of the section, because the sections vector is local
    // and gone by the time of a tap.
    std::function<void()> tap;
    switch (section.action) {
      case Action::addUser:
        tap = [this]() { addProfile(false); };
        break;
      case Action::accessRecovery:
        tap = [this]() { addProfile(true); };
        break;
      case Action::registration:
        tap = [this]() {
          // The prefix can be fixed, as this section exists only when loggedIn is true.
          if (Router* router = Router::of(*this)) router->push("/login/registration");
        };
        break;
      case Action::contact:
        tap = [this]() {
          if (Router* router = Router::of(*this)) router->go(basePath() + "/contact");
        };
        break;
    }
    CardButtonListTileParams params;
    params.icon = section.icon;
    params.titleText = section.buttonTitle;
    params.subtitleText = section.buttonSubtitle;
    params.onTap = tap;
    params.variant = CardButtonVariant::onSurface;
    params.listTileKey = section.name + "_tile";
    CardButton* button = CardButton::listTile(params);
    button->set_name(section.name + "_button");
    // Takes the same action as the tile, so both ways of using the button lead to the same place.
    accounts::makeKeyboardCard(*button, section.buttonTitle + ", " + section.buttonSubtitle, tap);
    box->pack_start(*button, false, false);
    inner->pack_start(*box, false, false);
  }

  auto* frame = Gtk::make_managed<Gtk::Frame>();
  frame->set_name("profiles_action_card");
  auto* headline = Gtk::make_managed<Gtk::Label>(
      text(l10n, &AL::screen_profiles_service_support_title, "SERVICE & SUPPORT"));
  headline->set_name("profiles_action_card_headline");
  headline->get_style_context()->add_class("text-labelLarge");
  setWidgetCss(*headline, "color:" + scheme.primary.toCss() + ";font-weight:700;padding:0 6px;");
  frame->set_label_widget(*headline);
  // The first value places the headline near the start of the top edge, the second sets it at
  // mid-height on the border line.
  frame->set_label_align(0.05, 0.5);
  // In GTK the border is a child node of the frame, so it needs a stylesheet with a selector,
  // where bare declarations are enough for the headline.
  setWidgetStylesheet(*frame, "frame > border {border:2px solid " + scheme.primary.toCss() +
                                  ";border-radius:12px;}");
  frame->add(*inner);
  return frame;
}

// Both the add and the recovery action come here and differ only in the flag handed to the dialog.
// The dialog's future yields the profile whose sign-in is then followed with a rebuild for each
// status event.
void ProfilesScreen::addProfile(bool recovery) {
  std::weak_ptr<bool> alive = aliveToken();
  LoginDialog::authenticateUserDialog(*this, recovery)
      .then([this, alive](const Future<std::shared_ptr<User>>& done) {
        // The error test has to come before value() is read. A null profile leaves nothing to
        // follow.
        if (alive.expired() || done.hasError() || !done.value()) return;
        std::shared_ptr<User> profile = done.value();
        // Each step of the new profile's sign-in shows; the first outcome ends the watch.
        auto watch = std::make_shared<Subscription>();
        *watch = profile->onAuthenticationStatusChange().listen(
            [this, alive, watch](const AuthenticationStatus& status) {
              // The cancel comes before the alive test, so the watch ends at the outcome even when
              // the view has gone in the meantime; only the rebuild needs the view.
              if (status.loginState != LoginState::progress) watch->cancel();
              if (!alive.expired()) rebuild();
            });
      });
}

// A profile without a username has no route and is ignored. Signed out, the username "4711" opens
// "/logout/profiles/4711".
void ProfilesScreen::openEdit(const std::shared_ptr<User>& profile) {
  if (!profile || !profile->username) return;
  if (Router* router = Router::of(*this)) {
    // The customer number is text the user typed: it stays one path segment.
    router->push(basePath() + "/profiles/" + PublicDataService::percentEncode(*profile->username));
  }
}

}  // namespace mensalo

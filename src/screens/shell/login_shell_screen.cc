/*
 * Frames the signed-in pages: app bar with account switcher, page area, drawer, and a tab bar in
 * the narrow layout of users who are not administrators. A change of width class, theme, role or
 * home page runs build, which replaces the parts around the one lasting page area; smaller changes
 * refill just the switcher or the tab bar. The builtFor flags record what the present layout was
 * made for, and the listeners compare against them. Switching accounts runs as coroutines from the
 * switcher's click through the dialog to the sign-in, and checks after each wait that the screen
 * still exists.
 */
#include "src/screens/shell/login_shell_screen.h"

#include <glibmm/ustring.h>
#include <gtkmm/button.h>
#include <gtkmm/container.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>

#include <algorithm>
#include <cctype>

#include "mensalo/ui/icon_glyph.h"
#include "src/enums/dashboard_entry_point.h"
#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/user.h"
#include "src/provider/service_provider.h"
#include "src/screens/cart/cart_status_button.h"
#include "src/screens/login/login_dialog.h"
#include "src/screens/profiles/profile_card_button.h"
#include "src/screens/shell/app_drawer.h"
#include "src/screens/shell/app_scaffold.h"
#include "src/screens/shell/profile_switcher_dialog.h"
#include "src/screens/shell/shell_parts.h"
#include "src/services/authentication_service.h"
#include "src/services/router_service.h"
#include "src/services/util_service.h"
#include "src/services/widget_watch.h"
#include "src/widgets/accessibility.h"
#include "src/widgets/dialog_host.h"
#include "src/widgets/discard_widget.h"
#include "src/widgets/legacy_order_toast.h"
#include "src/widgets/loading_overlay.h"
#include "src/widgets/selectable_button.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

constexpr char32_t kExpandIcon = icons::kExpandMore;
constexpr int kTabBarHeight = 60;

// A profile without an authentication status counts as signed out.
bool signedIn(const std::shared_ptr<User>& user) {
  return user && user->authenticationStatus &&
         user->authenticationStatus->loginState == LoginState::loggedIn;
}

// The account switcher's name and, where its line is 28 wide or more, the expand icon after it.
// The icon is laid out or left out by the width given, which asks for no new layout.
class NameLine : public Gtk::Container {
 public:
  static constexpr int kIconFrom = 28;
  static constexpr int kSpacing = 2;

  // Both widgets must be managed: set_parent takes over their floating reference, and letting go
  // of them later frees them.
  NameLine(Gtk::Widget& name, Gtk::Widget& icon) : name_(&name), icon_(&icon) {
    set_has_window(false);
    set_name("account_switcher_name_line");
    name_->set_parent(*this);
    icon_->set_parent(*this);
  }
  ~NameLine() override {
    // The children were attached with set_parent, so this class has to unparent them itself; one
    // that on_remove has cleared is skipped.
    for (Gtk::Widget* child : {name_, icon_})
      if (child != nullptr) child->unparent();
  }

 protected:
  // Tells GTK that the container takes no further children; the two are fixed at construction.
  GType child_type_vfunc() const override { return G_TYPE_NONE; }
  void forall_vfunc(gboolean, GtkCallback callback, gpointer data) override {
    // The list copies both pointers before the loop, so a callback that removes the widget it is
    // given, as destruction does, does not upset the walk.
    for (Gtk::Widget* child : {name_, icon_})
      if (child != nullptr) callback(child->gobj(), data);
  }
  // The member is cleared before unparent, which may free the widget; otherwise later layout calls
  // would use a dead pointer.
  void on_remove(Gtk::Widget* child) override {
    if (child == nullptr || (child != name_ && child != icon_)) return;
    (child == name_ ? name_ : icon_) = nullptr;
    child->unparent();
  }
  // Only the name counts towards the minimum, while the icon and its gap add to the natural width.
  // A tight bar can thus squeeze the line below the width at which the icon is dropped.
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    minimum = natural = 0;
    if (name_ != nullptr) name_->get_preferred_width(minimum, natural);
    if (icon_ != nullptr) {
      int m = 0, n = 0;
      icon_->get_preferred_width(m, n);
      natural += kSpacing + n;
    }
  }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    minimum = natural = 0;
    for (const Gtk::Widget* child : {name_, icon_}) {
      if (child == nullptr) continue;
      int m = 0, n = 0;
      child->get_preferred_height(m, n);
      minimum = std::max(minimum, m);
      natural = std::max(natural, n);
    }
  }
  // Shares the width between name and icon. With a width of 100, a name of 60 and an icon of 20,
  // the icon takes 22 with its gap, the name keeps its 60, and 18 are left over. Centred, the name
  // starts at 9 and the icon at 71; right to left, the icon starts at 9 and the name at 31.
  void on_size_allocate(Gtk::Allocation& allocation) override {
    set_allocation(allocation);
    if (name_ == nullptr || icon_ == nullptr) return;
    const int width = allocation.get_width();
    const bool withIcon = width >= kIconFrom;
    // Child visibility hides the icon without touching its visible flag, so no new size request is
    // queued in the middle of an allocation.
    icon_->set_child_visible(withIcon);
    int m = 0, iconWidth = 0, nameNatural = 0;
    icon_->get_preferred_width(m, iconWidth);
    name_->get_preferred_width(m, nameNatural);
    if (!withIcon) iconWidth = 0;
    const int iconRoom = withIcon ? iconWidth + kSpacing : 0;
    // The name gets no more than its natural width, so the icon stays next to a short name; a long
    // one is cut to the room left, which is not allowed to go negative.
    const int nameWidth = std::min(std::max(0, width - iconRoom), nameNatural);
    // The pair keeps together: centred in the narrow bar, at the start in the wide one.
    const double align = name_->get_halign() == Gtk::ALIGN_CENTER ? 0.5 : 0.0;
    // The container has no window of its own, so children are placed in the parent window's
    // coordinates and the allocation's origin has to be added.
    const int x = allocation.get_x() + static_cast<int>((width - nameWidth - iconRoom) * align);
    const bool rtl = get_direction() == Gtk::TEXT_DIR_RTL;
    Gtk::Allocation nameBox(rtl ? x + iconRoom : x, allocation.get_y(), nameWidth,
                            allocation.get_height());
    name_->size_allocate(nameBox);
    if (withIcon) {
      Gtk::Allocation iconBox(rtl ? x : x + nameWidth + kSpacing, allocation.get_y(), iconWidth,
                              allocation.get_height());
      icon_->size_allocate(iconBox);
    }
  }

 private:
  Gtk::Widget* name_;
  Gtk::Widget* icon_;
};

// The result ends in a semicolon so that callers can append further declarations, as the tab
// labels do with their weight.
std::string textCss(const Theme& theme, int size, Color color) {
  return "font-family: \"" + theme.fontFamily + "\"; font-size: " + std::to_string(size) +
         "px; color: " + color.toCss() + ";";
}

}  // namespace

LoginShellScreen::LoginShellScreen(Gtk::Widget& navigator, const LocationState& state)
    : Screen("screen_logout_shell"), navigator_(navigator), state_(state) {
  // The page area lives across rebuilds of the body around it.
  navigator_.reference();
  scaffold_ = Gtk::make_managed<AppScaffold>();
  pack_start(*scaffold_, true, true);
  scaffold_->show();
  pack_start(*Gtk::make_managed<LegacyOrderToast>(), false, false);

  const ColorScheme colors = shell::themeAt(*this).colorScheme;
  // The overlay has to exist before the first build, which recolours it and sets whether it is
  // shown.
  overlay_ =
      Gtk::make_managed<LoadingOverlay>(kBlack.withAlpha(150), colors.onPrimary, colors.primary);
  overlay_->set_name("login_shell_switching_overlay");
  scaffold_->addTopLayer(*overlay_);
  overlay_->setShown(false);

  // Only crossing the limit of 800 rebuilds: 799 to 800 does, 800 to 1200 does not.
  widthConnection_ = scaffold_->signalWidthChanged().connect([this](int width) {
    if (AppScaffold::isWide(width) != wide_) build(AppScaffold::isWide(width));
  });
  themeConnection_ = WidgetTheme::signalChanged().connect([this]() {
    if (built_) build(wide_);
  });
  // The selection comes first because build draws the tab bar from it. This first layout is narrow
  // and provisional; onAttached builds again once the provider and the width can be had.
  updateSelectedRoute(state_);
  build(false);
}

// The connections hold a bare pointer to this screen, so they are cut here; the last step gives
// back the reference taken on the page area in the constructor.
LoginShellScreen::~LoginShellScreen() {
  widthConnection_.disconnect();
  themeConnection_.disconnect();
  navigator_.unreference();
}

std::vector<Navigation> LoginShellScreen::drawerDestinationsForRole(
    const std::optional<std::string>& role) {
  return NavigationExtention::drawerDestinationsForRole(role);
}

std::string LoginShellScreen::accountName(const std::shared_ptr<User>& currentUser) {
  return currentUser ? ProfileCardButton::displayName(*currentUser) : std::string();
}

// For a profile that is not null this is the exact opposite of shouldSwitchToUser; for null both
// are false. The current profile with a sign-in still in progress is not counted as logged in
// here, so choosing it starts a switch.
bool LoginShellScreen::isCurrentLoggedInUser(const std::shared_ptr<User>& currentUser,
                                             const std::shared_ptr<User>& user) {
  if (!user) return false;
  // No current user compares as an absent username, which equals only a profile that has no
  // username either.
  const std::optional<std::string> current =
      currentUser ? currentUser->username : std::optional<std::string>();
  return user->username == current && signedIn(user);
}

bool LoginShellScreen::shouldSwitchToUser(const std::shared_ptr<User>& currentUser,
                                          const std::shared_ptr<User>& user) {
  if (!user) return false;
  const std::optional<std::string> current =
      currentUser ? currentUser->username : std::optional<std::string>();
  return user->username != current || !signedIn(user);
}

void LoginShellScreen::onAttached(ServiceProvider& provider) {
  RouterService& routerService = provider.service<RouterService>();
  std::weak_ptr<bool> alive = aliveToken();
  // The token is checked before any member is touched, since an event may arrive after the screen
  // is gone. The selection is kept up to date even while unmounted; only the redraw needs a
  // mounted screen.
  routeSubscription_ = routerService.onRouteChange().listen([this, alive](const LocationState& s) {
    if (alive.expired()) return;
    updateSelectedRoute(s);
    if (mounted()) refreshTabBar();
  });
  authenticatedSubscription_ =
      provider.service<AuthenticationService>().onAuthenticatedUser().listen(
          [this, alive](const std::shared_ptr<User>&) {
            if (alive.expired()) return;
            // A new role changes the whole layout; otherwise only the name changes.
            if (administrator() != builtForAdministrator_) {
              build(wide_);
            } else {
              rebuildAccountSwitcher();
            }
          });
  // The window's width is known by now: the layout is picked once, not narrow first and wide
  // after the first allocation (a dialog opened meanwhile would stand over the narrow one).
  build(AppScaffold::isWide(scaffold_->currentWidth()));
}

// Null when no provider is in reach as well as when the service has no user, so callers must cope
// with null.
std::shared_ptr<User> LoginShellScreen::currentUser() const {
  auto* self = const_cast<LoginShellScreen*>(this);
  ServiceProvider* provider = ServiceProvider::maybeOf(*self);
  return provider != nullptr ? provider->service<AuthenticationService>().currentUser : nullptr;
}

bool LoginShellScreen::administrator() const {
  auto user = currentUser();
  return DashboardEntryPoint::fromRole(user ? user->role : std::nullopt) ==
         DashboardEntryPoint::management;
}

// The router's live state wins over the state last handed in, which serves only while there is no
// started router.
std::string LoginShellScreen::currentPattern() const {
  if (Router* router = Router::of(*this)) {
    if (router->started()) return router->state().fullPath;
  }
  return state_.fullPath;
}

bool LoginShellScreen::onScreen() const {
  return mounted();
}

// Null entries and profiles without a username are left out. An empty result makes
// showProfileSwitcher open the profiles page instead of a dialog.
std::vector<std::shared_ptr<User>> LoginShellScreen::offeredProfiles() const {
  std::vector<std::shared_ptr<User>> profiles;
  auto* self = const_cast<LoginShellScreen*>(this);
  if (ServiceProvider::maybeOf(*self) == nullptr) return profiles;
  auto settings = ServiceProvider::settingsOf(*self);
  if (!settings) return profiles;
  for (const auto& user : settings->users) {
    if (user && user->username) profiles.push_back(user);
  }
  return profiles;
}

void LoginShellScreen::locationChanged(const LocationState& state) {
  // Compared before state_ is overwritten, or the move could not be seen.
  const bool moved = state.matchedLocation != state_.matchedLocation;
  state_ = state;
  if (moved) updateSelectedRoute(state_);
  // Entering or leaving the home page changes the back button, the leading width and the logo, so
  // the whole layout is rebuilt; build makes a fresh tab bar itself.
  if ((state_.fullPath == "/") != builtForHome_) {
    build(wide_);
  } else {
    refreshTabBar();
  }
}

// The first matching tab wins, so the order of tabRoutes matters. Home needs an exact location,
// while the others match anywhere in it: a tab with the path /a would stay selected on /login/a/7.
void LoginShellScreen::updateSelectedRoute(const LocationState& state) {
  const auto& tabs = NavigationExtention::tabRoutes();
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    const bool matches =
        tabs[i] == Navigation::home
            ? (state.matchedLocation == "/" || state.matchedLocation == "/login")
            : state.matchedLocation.find(NavigationExtention::path(tabs[i])) != std::string::npos;
    if (matches) {
      selectedTabIndex_ = static_cast<int>(i);
      isTabRouteSelected_ = true;
      return;
    }
  }
  // Index 0 is only a placeholder here; the false flag keeps the home tab from being drawn as
  // selected.
  selectedTabIndex_ = 0;
  isTabRouteSelected_ = false;
}

void LoginShellScreen::build(bool wide) {
  // These fields are set before any part is made, because buildAppBar, buildTabBar and
  // rebuildAccountSwitcher read them.
  wide_ = wide;
  built_ = true;
  builtForAdministrator_ = administrator();
  builtForHome_ = state_.fullPath == "/";
  const Theme theme = shell::themeAt(*this);
  // The overlay outlives the body's rebuilds: it takes the colours of the theme shown now.
  overlay_->setColors(theme.colorScheme.onPrimary, theme.colorScheme.primary);
  const Tenant tenant =
      ServiceProvider::maybeOf(*this) != nullptr ? ServiceProvider::tenantOf(*this) : Tenant::orv;
  auto user = currentUser();
  const auto entries = drawerDestinationsForRole(user ? user->role : std::nullopt);

  // The new bar replaces accountSwitcherHolder_ while it is built, so the member no longer points
  // into the old bar when the scaffold discards that one.
  scaffold_->setAppBar(buildAppBar(wide));
  scaffold_->setHeaderLayer(builtForHome_ || wide
                                ? shell::makeHeaderLogo(tenant, theme, wide,
                                                        shell::LogoPlacement::signedIn,
                                                        "authenticated_header_logo")
                                : nullptr);

  // The page area is moved into the new body here; the reference held since construction keeps it
  // alive between two containers.
  drawer_ =
      shell::placePageAndDrawer(*scaffold_, navigator_, wide, tenant, theme, "/login", entries);
  if (wide) {
    // The strip below stands for the system's bottom inset, none on this desktop.
    auto* strip = Gtk::make_managed<Gtk::Box>();
    strip->set_name("login_shell_bottom_strip");
    setWidgetCss(*strip, "background-color: " + theme.colorScheme.primary.toCss() + ";");
    // Null turns refreshTabBar into a no-op, so a route change cannot replace the strip with tabs.
    tabBar_ = nullptr;
    scaffold_->setBottom(strip);
  } else {
    // Administrators have no tabs; the null handed on then clears the bottom part.
    tabBar_ = builtForAdministrator_ ? nullptr : buildTabBar();
    scaffold_->setBottom(tabBar_);
  }
  scaffold_->show_all();
  // Comes after show_all, so that the switching state has the last word on whether the overlay is
  // shown.
  refreshOverlay();
}

Gtk::Widget* LoginShellScreen::buildAppBar(bool wide) {
  const Theme theme = shell::themeAt(*this);
  auto l10n = AppLocalizations::of(*this);
  shell::AppBarParts bar;
  if (!builtForHome_) {
    auto* back =
        shell::makeBackButton(l10n ? l10n->screen_login_shell_button_back_semantics() : "", theme);
    back->set_name("login_shell_back_button");
    back->signal_clicked().connect([this]() { goBack(); });
    bar.leading = back;
  }
  // The three cases with a width are those in which build places the header logo; narrow and away
  // from home there is no logo, and the value is -1.
  bar.leadingWidth = wide ? (builtForHome_ ? 200 : 240) : (builtForHome_ ? 110 : -1);
  // The title is an empty box filled by rebuildAccountSwitcher, so a new name can be shown later
  // without making another app bar.
  accountSwitcherHolder_ = Gtk::make_managed<Gtk::Box>();
  bar.title = accountSwitcherHolder_;
  bar.centerTitle = !wide;
  if (wide) {
    if (!builtForAdministrator_) bar.actions = Gtk::make_managed<CartStatusButton>();
  } else {
    bar.actions = shell::makeDrawerButton(theme);
  }
  Gtk::Widget* appBar = shell::makeAppBar(bar, theme);
  rebuildAccountSwitcher();
  return appBar;
}

// Refills the title box for the current user. It relies on buildAppBar having set the box and on
// wide_ being up to date, since alignment follows the layout.
void LoginShellScreen::rebuildAccountSwitcher() {
  if (accountSwitcherHolder_ == nullptr) return;
  discardChildren(*accountSwitcherHolder_);
  const Theme theme = shell::themeAt(*this);
  const Color foreground = theme.appBarTheme.foregroundColor.value_or(theme.colorScheme.onSurface);
  auto l10n = AppLocalizations::of(*this);

  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name("authenticated_account_switcher");
  shell::makeFlat(*button);
  button->get_style_context()->add_class("account-switcher");
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // The caption is one line; the catalogue's text ends in a line break.
  std::string captionText = l10n ? l10n->screen_login_shell_app_bar_title() : "";
  // The cast matters: isspace is undefined for negative values, which bytes of UTF-8 text can be
  // where char is signed.
  while (!captionText.empty() && std::isspace(static_cast<unsigned char>(captionText.back())))
    captionText.pop_back();
  auto* caption = Gtk::make_managed<Gtk::Label>(captionText);
  caption->set_name("account_switcher_caption");
  auto* name = Gtk::make_managed<Gtk::Label>(accountName(currentUser()));
  name->set_name("account_switcher_name");
  for (auto [label, size] : {std::pair{caption, 12}, std::pair{name, 16}}) {
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    label->set_single_line_mode(true);
    label->set_xalign(wide_ ? 0.0f : 0.5f);
    setWidgetCss(*label, textCss(theme, size, foreground));
  }
  auto* expand = Gtk::make_managed<ui::IconGlyph>(kExpandIcon, 20);
  expand->set_name("account_switcher_expand");
  expand->setColor(toRgba(foreground));
  // NameLine reads this alignment to decide whether name and icon are centred together, so it does
  // more than place the label.
  name->set_halign(wide_ ? Gtk::ALIGN_START : Gtk::ALIGN_CENTER);
  auto* nameRow = Gtk::make_managed<NameLine>(*name, *expand);
  column->pack_start(*caption, false, false);
  column->pack_start(*nameRow, false, false);
  button->add(*column);
  a11y::setName(*button, captionText + " " + name->get_text());
  // The user and the profiles are read at the click, not when the button is made, so the dialog
  // offers the present ones.
  button->signal_clicked().connect([this, button]() {
    unawaited(showProfileSwitcher(*button, currentUser(), offeredProfiles()));
  });
  accountSwitcherHolder_->pack_start(*button, false, false);
  accountSwitcherHolder_->show_all();
}

Gtk::Widget* LoginShellScreen::buildTabBar() {
  const Theme theme = shell::themeAt(*this);
  const ColorScheme& colors = theme.colorScheme;
  auto l10n = AppLocalizations::of(*this);
  auto* bar = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  bar->set_name("login_shell_tab_bar");
  bar->set_homogeneous(true);
  bar->set_size_request(-1, kTabBarHeight);
  setWidgetCss(*bar, "background-color: " + colors.primary.toCss() + ";");
  bar->get_style_context()->add_class("on-primary");
  // The old buttons go away with the bar that the scaffold replaces, so their pointers are dropped
  // before new ones are collected.
  tabs_.clear();
  const auto& tabs = NavigationExtention::tabRoutes();
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    // Both conditions are needed: without a matching route the index is 0 but no tab may light up.
    const bool selected = static_cast<int>(i) == selectedTabIndex_ && isTabRouteSelected_;
    auto* button = Gtk::make_managed<SelectableButton>(selected);
    button->set_name("login_shell_tab");
    shell::makeFlat(*button);
    button->get_style_context()->add_class("tab");
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    auto* indicator = Gtk::make_managed<Gtk::Box>();
    indicator->set_name(selected ? "login_shell_tab_indicator_selected"
                                 : "login_shell_tab_indicator");
    indicator->set_halign(Gtk::ALIGN_CENTER);
    // The design's navigation bar: a 64 x 32 pill behind the 24 icon, labels of 12 at weight 500.
    indicator->set_size_request(64, 32);
    setWidgetCss(*indicator, "border-radius: 16px; background-color: " +
                                 (selected ? colors.onPrimary : Color(0)).toCss() + ";");
    auto* glyph = Gtk::make_managed<ui::IconGlyph>(NavigationExtention::icon(tabs[i]), 24);
    glyph->setColor(toRgba(selected ? colors.primary : colors.onPrimary));
    glyph->set_halign(Gtk::ALIGN_CENTER);
    glyph->set_hexpand(true);
    indicator->pack_start(*glyph, true, true);
    // Glib::ustring changes case by Unicode character; a byte-wise conversion would miss accented
    // letters.
    auto* label = Gtk::make_managed<Gtk::Label>(
        Glib::ustring(NavigationExtention::getTabLabel(tabs[i], l10n.get())).uppercase());
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    setWidgetCss(*label, textCss(theme, 12, colors.onPrimary) + " font-weight: 500;");
    column->pack_start(*indicator, false, false);
    column->pack_start(*label, false, false);
    column->set_valign(Gtk::ALIGN_CENTER);
    button->add(*column);
    button->signal_clicked().connect([this, i]() { tapTab(i); });
    bar->pack_start(*button, true, true);
    tabs_.push_back(button);
  }
  bar->show_all();
  return bar;
}

// Replaces the whole bar to move the highlight. This may run inside a click on one of its tabs,
// which works because the scaffold frees the old bar only after the handler is over.
void LoginShellScreen::refreshTabBar() {
  if (wide_ || builtForAdministrator_ || tabBar_ == nullptr) return;
  tabBar_ = buildTabBar();
  scaffold_->setBottom(tabBar_);
}

void LoginShellScreen::tapTab(std::size_t index) {
  const Navigation entry = NavigationExtention::tabRoutes().at(index);
  // Home leads to "/login/" and each other tab to its own path behind "/login". A tap on the page
  // already shown stops at the comparison below.
  const std::string target =
      "/login" + (entry == Navigation::home ? std::string("/") : NavigationExtention::path(entry));
  if (target == currentPattern()) return;
  if (Router* router = Router::of(*this)) router->go(target);
  selectedTabIndex_ = static_cast<int>(index);
  refreshTabBar();
}

void LoginShellScreen::goBack() {
  if (!mounted()) return;
  Router* router = Router::of(*this);
  if (router == nullptr) return;
  // Without a page to return to, as after a direct jump here, back leads to the home page.
  if (router->canPop()) {
    router->pop();
  } else {
    router->go("/");
  }
}

// The progress is read from the profile being switched to on each call, so a status listener only
// has to call this again. Without a profile or status the fraction stays empty.
void LoginShellScreen::refreshOverlay() {
  if (overlay_ == nullptr) return;
  std::optional<double> fraction;
  if (switchingUser_ && switchingUser_->authenticationStatus)
    fraction = switchingUser_->authenticationStatus->progress;
  overlay_->setProgressFraction(fraction);
  overlay_->setShown(isSwitchingUser_);
}

void LoginShellScreen::setSwitching(std::shared_ptr<User> user) {
  // Taken before the move below, which leaves the parameter null. Passing null ends the switching
  // state.
  isSwitchingUser_ = static_cast<bool>(user);
  switchingUser_ = std::move(user);
  refreshOverlay();
}

void LoginShellScreen::openProfiles(Gtk::Widget& context) {
  (void)context;
  if (!onScreen() || currentPattern() == "/login/profiles") return;
  if (Router* router = Router::of(*this)) router->go("/login/profiles");
}

// The user and the profiles are taken by value because the coroutine's frame must own them across
// the wait; the context is only a reference, so after the wait it is reached through the watch.
Future<void> LoginShellScreen::showProfileSwitcher(Gtk::Widget& context,
                                                   std::shared_ptr<User> currentUser,
                                                   std::vector<std::shared_ptr<User>> profiles) {
  auto watch = WidgetWatch::make(context);
  std::weak_ptr<bool> alive = aliveToken();
  if (!watch->onScreen()) co_return;
  if (profiles.empty()) {
    openProfiles(context);
    co_return;
  }
  DialogHost* host = DialogHost::of(context);
  if (host == nullptr) co_return;
  auto dialog = std::make_unique<ProfileSwitcherDialog>(
      profiles,
      [currentUser](const std::shared_ptr<User>& user) {
        return isCurrentLoggedInUser(currentUser, user);
      },
      [currentUser](const std::shared_ptr<User>& user) {
        return shouldSwitchToUser(currentUser, user);
      },
      AppLocalizations::of(context));
  // The toolkit's plain modal: no guard key, and a tap beside it closes it without a choice.
  const std::any result = co_await host->push(std::move(dialog), true);
  // While the dialog was open the screen may have gone, or a rebuild may have replaced the button
  // that serves as context; either ends the switch.
  if (alive.expired() || !watch->onScreen()) co_return;
  // The pointer form of any_cast gives null for an empty or different result instead of throwing,
  // which covers a dialog closed without a choice.
  const auto* chosen = std::any_cast<ProfileDialogResult>(&result);
  if (chosen == nullptr || chosen->command != ProfileDialogCommand::select || !chosen->user)
    co_return;
  co_await switchToUser(*watch->get(), currentUser, chosen->user);
}

Future<void> LoginShellScreen::switchToUser(Gtk::Widget& context, std::shared_ptr<User> currentUser,
                                            std::shared_ptr<User> user) {
  if (!shouldSwitchToUser(currentUser, user)) co_return;
  auto watch = WidgetWatch::make(context);
  std::weak_ptr<bool> alive = aliveToken();

  // A direct sign-in needs both the remember flag and a password in stored-key form; otherwise the
  // login dialog is opened, without waiting for it.
  const bool storedKey =
      user->rememberMe.value_or(false) && User::isStoredCraSecret(user->password);
  if (!storedKey) {
    unawaited(LoginDialog::authenticateUserDialog(context, false, user));
  } else {
    setSwitching(user);
    std::exception_ptr failure;
    try {
      co_await LoginDialog::authenticateUser(context, user);
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      // The overlay is taken down before the error is shown, so that it does not cover the
      // message.
      if (!alive.expired() && onScreen()) setSwitching(nullptr);
      // The user asked for the switch, so a failure to start it is said, not swallowed.
      if (watch->onScreen())
        UtilService::showWampErrorOrFallback(*watch->get(), failure, errorText(failure));
    }
  }
  if (alive.expired()) co_return;

  // The overlay follows the profile's progress until its sign-in has an outcome.
  statusSubscription_ = user->onAuthenticationStatusChange().listen(
      [this, alive](const AuthenticationStatus& status) {
        if (alive.expired()) return;
        if (status.loginState != LoginState::progress) statusSubscription_.cancel();
        if (onScreen()) refreshOverlay();
      });

  // Taking the overlay down is left to this timer; the listener above only refreshes what it
  // shows. The login dialog's path sets no switching state and so starts none.
  if (isSwitchingUser_) {
    switchTimer_.start(1000, [this, alive]() {
      if (!alive.expired() && onScreen()) setSwitching(nullptr);
    });
  }
}

}  // namespace mensalo

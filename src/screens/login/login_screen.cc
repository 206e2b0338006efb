/*
 * Runs the login page: a migration web view at the bottom, covered by a surface whose layout holds
 * the column of login cards. Changes of width, theme, tenant or locale replace the whole layout in
 * rebuildLayout, while news about settings, sign-ins or the version check only refills the card
 * column through rebuildCards and buildCards. What the column shows follows from the last version
 * answer, the flag of a running check and the profiles found at that moment. Callbacks that may
 * run late hold a weak token of the screen and test it before they touch a member.
 */
#include "src/screens/login/login_screen.h"

#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <chrono>

#include "mensalo/async/scheduler.h"
#include "mensalo/router/router.h"
#include "mensalo/ui/icon_glyph.h"
#include "src/config/navigation.h"
#include "src/config/tenant_config.h"
#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/settings.h"
#include "src/models/user.h"
#include "src/provider/service_provider.h"
#include "src/screens/login/login_cards.h"
#include "src/screens/login/login_dialog.h"
#include "src/screens/login/login_layouts.h"
#include "src/screens/shell/app_drawer.h"
#include "src/screens/shell/app_scaffold.h"
#include "src/services/authentication_service.h"
#include "src/services/platform_service.h"
#include "src/services/settings_service.h"
#include "src/services/startup_deferral.h"
#include "src/services/url_service.h"
#include "src/services/util_service.h"
#include "src/stream_transformer/debounce_stream_transformer.h"
#include "src/widgets/accessibility.h"
#include "src/widgets/card_button.h"
#include "src/widgets/default_dialog.h"
#include "src/widgets/dialog_surface.h"
#include "src/widgets/focus_chain.h"
#include "src/widgets/focus_mark.h"
#include "src/widgets/layered_overlay.h"
#include "src/widgets/native_web_view.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

constexpr char32_t kIconMenu = icons::kMenu;
constexpr auto kMigrationDebounce = std::chrono::milliseconds(200);

// Without localizations the caption is an empty string and the button shows its glyph alone. The
// button is managed, so the layout that receives it takes it over.
Gtk::Button* menuButton(const AppLocalizations* l10n, std::function<void()> onClick) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name("login_menu_button");
  button->get_style_context()->add_class("text");
  setWidgetCss(*button, "background-color: transparent; padding: 6px 10px;");
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  auto* glyph = Gtk::make_managed<ui::IconGlyph>(kIconMenu, 42);
  glyph->setColor(toRgba(kWhite));
  column->pack_start(*glyph, false, false);
  auto* caption = Gtk::make_managed<Gtk::Label>(
      upperCaseLabel(l10n ? l10n->screen_login_button_menu_title() : std::string()));
  setWidgetCss(*caption, "color: #ffffff; font-weight: 600; text-shadow: 1px 1px 1px #000000;");
  column->pack_start(*caption, false, false);
  button->add(*column);
  button->signal_clicked().connect(std::move(onClick));
  return button;
}

}  // namespace

// The inputs the standing layout was built from, compared by value. The theme is held as a copy,
// so a later comparison sees the theme of that build and not the current one. A change from narrow
// to wide alone makes two keys differ.
struct LoginScreen::LayoutKey {
  Tenant tenant;
  Theme theme;
  std::string locale;
  bool wide;
  bool operator==(const LayoutKey&) const = default;
};

// Sets up only the frame that outlives every layout. What depends on the provider waits for
// onAttached.
LoginScreen::LoginScreen(bool openAccessRecovery)
    : Screen("screen_login"), openAccessRecovery_(openAccessRecovery) {
  scaffold_ = Gtk::make_managed<AppScaffold>();
  pack_start(*scaffold_, true, true);
  page_ = Gtk::make_managed<LayeredOverlay>();
  page_->set_name("login_page");
  // The migration web view lies at the bottom; the surface with the layout covers it.
  auto* bottom = Gtk::make_managed<Gtk::Box>();
  // syncWebView fetches this child again through get_child() and casts it to Gtk::Box, so the
  // page's main child has to stay a Gtk::Box.
  page_->add(*bottom);
  surface_ = Gtk::make_managed<Gtk::EventBox>();
  surface_->set_name("login_surface");
  page_->add_overlay(*surface_);
  // What the surface covers (the migration view) is hidden from assistive technology too.
  a11y::markModalLayer(*surface_);
  scaffold_->setBody(page_);
  // Resizing within the same width class leaves the layout alone; only crossing the wide limit
  // rebuilds it. rebuildLayout then stores the new class in wide_, which the next width is
  // compared with.
  widthConnection_ = scaffold_->signalWidthChanged().connect([this](int width) {
    if (AppScaffold::isWide(width) != wide_) rebuildLayout();
  });
  show_all_children();
}

// These handlers capture the bare pointer without the alive token, and the theme signal is static
// and outlasts the screen. Left connected, a theme change after this point would call into a
// destroyed object.
LoginScreen::~LoginScreen() {
  providerConnection_.disconnect();
  themeConnection_.disconnect();
  widthConnection_.disconnect();
}

void LoginScreen::onAttached(ServiceProvider& provider) {
  std::weak_ptr<bool> alive = aliveToken();
  if (provider.settingsService) {
    settingsSubscription_ = provider.settingsService->onChange().listen(
        [this, alive](const std::shared_ptr<Settings>&) {
          if (alive.expired()) return;
          syncWebView();
          rebuildCards();
        });
  }
  if (provider.platformService) {
    migrationSubscription_ =
        DebounceExtension::debounce(provider.platformService->onMigrationComplete(),
                                    kMigrationDebounce)
            .listen([this, alive](const std::shared_ptr<Settings>& settings) {
              if (alive.expired() || !mounted()) return;
              showMigrationDialog(settings);
            });
  }
  // The environment can change only once the screen stands; each change checks again.
  Scheduler::current().post([this, alive] {
    if (alive.expired() || !mounted()) return;
    // Looked up afresh, because the screen may have been moved or detached between the post and
    // this run.
    auto* provider = ServiceProvider::maybeOf(*this);
    if (provider == nullptr || provider->authenticationService == nullptr) return;
    modeSubscription_ =
        provider->authenticationService->onModeChange().listen([this, alive](const AppMode&) {
          if (alive.expired()) return;
          // Forced, since a successful answer given for the former mode would otherwise end the
          // check at once.
          checkVersion(true);
        });
  });
  // A provider change that leaves tenant, theme, locale and width class equal to builtFor_
  // refreshes just the web view and the cards, so the layout and its drawer stay in place. With a
  // differing key, or before the first build, the whole layout is made anew.
  providerConnection_ = ServiceProvider::dependOn(*this, [this] {
    auto* provider = ServiceProvider::maybeOf(*this);
    auto l10n = AppLocalizations::of(*this);
    if (provider != nullptr && builtFor_ &&
        *builtFor_ == LayoutKey{provider->tenant, ServiceProvider::theme(*this),
                                l10n ? l10n->localeCode : std::string(),
                                AppScaffold::isWide(scaffold_->currentWidth())}) {
      syncWebView();
      buildCards();
      return;
    }
    rebuildLayout();
  });
  themeConnection_ = WidgetTheme::signalChanged().connect([this] { rebuildLayout(); });

  rebuildLayout();
  // Guards against a second check of this kind when the screen is attached again.
  if (!initialVersionCheckStarted_) {
    initialVersionCheckStarted_ = true;
    // The screen shows its loader first; the network is asked once it stands.
    checkingVersion_ = true;
    // With the flag set and no answer yet, this draws the loader card. Until the first frame is
    // out the flag also turns away other callers of checkVersion, so a mode change in that time
    // adds no second request.
    buildCards();
    StartupDeferral::afterFirstFrame([this, alive] {
      if (alive.expired()) return;
      // Must be cleared before the call: checkVersion returns at once while the flag is set, and
      // the loader would stay for good.
      checkingVersion_ = false;
      checkVersion(true);
    });
  }
}

// Replaces everything on the surface, then the end drawer, then records the key and fills the
// cards. Without a provider it does nothing and leaves the old layout standing.
void LoginScreen::rebuildLayout() {
  auto* provider = ServiceProvider::maybeOf(*this);
  if (provider == nullptr) return;
  const Tenant tenant = provider->tenant;
  const Theme theme = ServiceProvider::theme(*this);
  auto l10n = AppLocalizations::of(*this);
  wide_ = AppScaffold::isWide(scaffold_->currentWidth());

  setWidgetCss(*surface_, "background-color: " + theme.colorScheme.primary.toCss() + ";");
  // remove() keeps a managed widget alive, so the old tree is deleted by hand. cards_ pointed into
  // that tree and has to be set to the new box before anything calls buildCards.
  if (Gtk::Widget* old = surface_->get_child()) {
    surface_->remove();
    delete old;
  }
  std::weak_ptr<bool> alive = aliveToken();

  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 20);
  content->set_name("login_card_column");
  cards_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 15);
  cards_->set_name("login_cards");
  content->pack_start(*cards_, false, false);
  login_cards::FooterActions actions;
  actions.addUser = [this] { addUser(); };
  actions.help = [this] { openFooterTarget("/logout/help"); };
  actions.contact = [this] { openFooterTarget("/logout/contact"); };
  // Tenants other than orv have a layout of their own when narrow. The remaining cases share
  // OrvLoginLayout: a narrow orv screen passes it no drawer, a wide screen of any tenant passes
  // one for the side column.
  const bool partnerMobile = tenant != Tenant::orv && !wide_;
  content->pack_start(*login_cards::footer(l10n.get(), theme,
                                           partnerMobile ? login_cards::FooterLabelStyle::primary
                                                         : login_cards::FooterLabelStyle::onPicture,
                                           std::move(actions)),
                      false, false);

  LoginLayoutParts parts;
  parts.tenant = tenant;
  // Points at a local of this function, so the pointer is valid only until rebuildLayout returns.
  parts.theme = &theme;
  parts.menuButton = menuButton(l10n.get(), [this] { openDrawer(); });
  parts.content = content;
  Gtk::Widget* layout = nullptr;
  if (partnerMobile) {
    layout = Gtk::make_managed<PartnerMobileLoginLayout>(parts);
  } else {
    Gtk::Widget* drawer = nullptr;
    if (wide_) {
      drawer = Gtk::make_managed<AppDrawer>(30, "/logout",
                                            NavigationExtention::subRoutes(Navigation::logout));
    }
    layout = Gtk::make_managed<OrvLoginLayout>(wide_, parts, drawer);
  }
  surface_->add(*layout);
  layout->show_all();

  // Only the narrow layouts open the drawer (their menu button); the wide ones show its entries
  // in their own column. One that is open stays.
  if (!wide_ || scaffold_->isEndDrawerOpen()) {
    auto* endDrawer = Gtk::make_managed<AppDrawer>(
        15, "/logout", NavigationExtention::subRoutes(Navigation::logout));
    // Laid out for the drawer's width at once, not again once it is first allocated.
    endDrawer->setAvailableWidth(AppDrawer::kDrawerWidth);
    setWidgetCss(*endDrawer,
                 "background-color: " + theme.colorScheme.surfaceContainerLow.toCss() + ";");
    scaffold_->setEndDrawer(endDrawer);
  } else {
    scaffold_->setEndDrawer(nullptr);
  }
  // Stored from the same values the widgets were built with, not read again, so the provider
  // callback compares against what is really on screen.
  builtFor_ = std::make_unique<LayoutKey>(
      LayoutKey{tenant, theme, l10n ? l10n->localeCode : std::string(), wide_});
  syncWebView();
  buildCards();
}

// Makes the web view exist exactly while it is wanted. Missing settings count as not yet migrated.
// Repeated calls are harmless: when presence and wish agree, neither branch runs.
void LoginScreen::syncWebView() {
  auto settings = ServiceProvider::maybeOf(*this) ? ServiceProvider::settingsOf(*this) : nullptr;
  const bool wanted = settings == nullptr || !settings->userMigrationComplete;
  if (wanted && webView_ == nullptr) {
    webView_ = Gtk::make_managed<NativeWebView>("assets/www/", "index.html");
    webView_->set_name("login_migration_web_view");
    auto* bottom = dynamic_cast<Gtk::Box*>(page_->get_child());
    bottom->pack_start(*webView_, true, true);
    webView_->show_all();
  } else if (!wanted && webView_ != nullptr) {
    auto* bottom = dynamic_cast<Gtk::Box*>(page_->get_child());
    bottom->remove(*webView_);
    delete webView_;
    // The null pointer marks the view as absent, so a later call creates a new one instead of
    // reaching for the deleted widget.
    webView_ = nullptr;
  }
}

// The stored profiles plus, where needed, the one signing in right now. With "100" and "200"
// stored, a sign-in in progress for "300" gives three entries, one for "200" still gives two. The
// const_cast is there because the provider lookups take a non-const widget.
std::vector<std::shared_ptr<User>> LoginScreen::shownProfiles() const {
  auto* self = const_cast<LoginScreen*>(this);
  auto* provider = ServiceProvider::maybeOf(*self);
  std::vector<std::shared_ptr<User>> profiles;
  if (provider == nullptr) return profiles;
  // Copies the list, so the push_back below adds to the cards' list and not to the stored users.
  if (auto settings = ServiceProvider::settingsOf(*self)) profiles = settings->users;
  if (provider->authenticationService != nullptr) {
    const auto& current = provider->authenticationService->currentUser;
    if (current && current->authenticationStatus &&
        current->authenticationStatus->loginState == LoginState::progress) {
      bool stored = false;
      for (const auto& p : profiles) {
        stored = stored || (p && p->username.value_or("") == current->username.value_or(""));
      }
      // A profile signing in for the first time shows its progress before it is stored.
      if (!stored) profiles.push_back(current);
    }
  }
  return profiles;
}

// Requests made before the posted task runs merge into one: three status changes in a row build
// the cards once. The flag is cleared before building, so a request made during the build is
// posted again rather than lost.
void LoginScreen::rebuildCards() {
  // Deferred: a rebuild may start from a button of the cards it replaces.
  if (cardsRebuildPending_) return;
  cardsRebuildPending_ = true;
  std::weak_ptr<bool> alive = aliveToken();
  Scheduler::current().post([this, alive] {
    if (alive.expired()) return;
    cardsRebuildPending_ = false;
    buildCards();
  });
}

// Chooses the cards in a fixed order. An earlier success wins over a running check, so a forced
// new check keeps the profiles on screen instead of swapping them for the loader. The loader shows
// only while no successful answer is held, and the version card after an unsuccessful one. With no
// answer and no check the column stays empty.
void LoginScreen::buildCards() {
  if (cards_ == nullptr) return;
  // A card with the keyboard focus keeps it in its successor (the same profile's card, else the
  // first card): a sign-in that rebuilds the cards must not send the focus off to the drawer.
  std::optional<FocusMark> focused = FocusMark::ofFocusIn(*cards_);
  const bool hadFocus = focus::holdsFocus(*cards_);
  // get_children() returns a separate vector, so removing children does not disturb the loop.
  for (Gtk::Widget* child : cards_->get_children()) {
    cards_->remove(*child);
    delete child;
  }
  const Theme theme = ServiceProvider::theme(*this);
  auto l10n = AppLocalizations::of(*this);
  const bool success = versionStatus_ && versionStatus_->success;
  if (success) {
    auto profiles = shownProfiles();
    for (const auto& user : profiles) {
      if (!user || !user->username) continue;
      // The callback holds its own shared pointer, so the profile lives as long as its card even
      // if the settings drop it meanwhile.
      cards_->pack_start(*login_cards::profileCard(*user, theme, [this, user] { signIn(user); }),
                         false, false);
    }
    if (profiles.empty()) {
      cards_->pack_start(*login_cards::addUserCard(l10n.get(), theme, [this] { addUser(); }), false,
                         false);
    }
  } else if (checkingVersion_) {
    cards_->pack_start(*login_cards::loaderCard(l10n.get(), theme), false, false);
  } else if (versionStatus_) {
    cards_->pack_start(*login_cards::versionCard(
                           *versionStatus_, l10n.get(), theme, [this] { openUpdateLink(); },
                           [this] { retryVersionCheck(); }),
                       false, false);
  }
  cards_->show_all();
  // Runs once the new cards are shown. Focus that was outside the column is not touched.
  if (hadFocus && !(focused && focused->restore(*cards_))) focus::focusFirst(*cards_, false);
}

// At most one check runs at a time; a call during one is dropped, not queued. Without force, a
// successful answer already held is kept and nothing is asked. checkingVersion_ stays set until
// applyVersionAnswer or the catch block clears it.
void LoginScreen::checkVersion(bool force) {
  if (checkingVersion_) return;
  if (!force && versionStatus_ && versionStatus_->success) return;
  auto* provider = ServiceProvider::maybeOf(*this);
  if (provider == nullptr || provider->authenticationService == nullptr) return;
  checkingVersion_ = true;
  rebuildCards();
  std::weak_ptr<bool> alive = aliveToken();
  Future<CheckVersionStatus> answer;
  try {
    answer = provider->authenticationService->checkVersion(provider->tenant);
  } catch (...) {
    // A call that throws yields no future, so the callback below never runs. Unless the flag is
    // cleared here, each later check would return at its first line.
    checkingVersion_ = false;
    rebuildCards();
    return;
  }
  answer.then([this, alive](const Future<CheckVersionStatus>& done) {
    if (alive.expired()) return;
    // An error is turned into a default-built status and then takes the same path as an answer.
    CheckVersionStatus status = done.hasError() ? CheckVersionStatus{} : done.value();
    // Time left for which the loader has to stay after a retry. With loaderUntil_ at 5000 and the
    // clock at 4400, a failure is held back for 600 while a success is applied at once. Outside a
    // retry loaderUntil_ is 0, so nothing waits. During the wait checkingVersion_ remains set,
    // which keeps the loader up and further checks out.
    const std::int64_t wait = loaderUntil_ - Scheduler::current().now();
    if (!status.success && wait > 0) {
      Scheduler::current().after(wait, [this, alive, status]() {
        if (!alive.expired()) applyVersionAnswer(status);
      });
      return;
    }
    applyVersionAnswer(std::move(status));
  });
}

// Keeps the loader visible for at least kRetryLoaderMs when the retry fails quickly, so the press
// has a visible effect. The early return comes first so that a check already running does not get
// a new deadline.
void LoginScreen::retryVersionCheck() {
  if (checkingVersion_) return;
  loaderUntil_ = Scheduler::current().now() + kRetryLoaderMs;
  checkVersion();
}

// The one place where an answer ends a check. The status has to be stored before
// afterVersionCheck, which reads it.
void LoginScreen::applyVersionAnswer(CheckVersionStatus status) {
  versionStatus_ = std::move(status);
  checkingVersion_ = false;
  loaderUntil_ = 0;
  rebuildCards();
  afterVersionCheck();
}

// Opens the access recovery dialog once, and only after a successful check. If the first check
// fails and a retry succeeds, the dialog opens after the retry.
void LoginScreen::afterVersionCheck() {
  if (!openAccessRecovery_ || accessRecoveryScheduled_) return;
  if (!versionStatus_ || !versionStatus_->success) return;
  // Set before posting, so a second successful answer arriving before the task runs does not open
  // a second dialog.
  accessRecoveryScheduled_ = true;
  std::weak_ptr<bool> alive = aliveToken();
  Scheduler::current().post([this, alive] {
    if (alive.expired() || !mounted()) return;
    unawaited(LoginDialog::authenticateUserDialog(*this, true));
  });
}

// Signs in directly only when the profile is to be remembered and has a password; a missing
// rememberMe counts as false. Otherwise the dialog opens for this profile. The result is not
// awaited here: follow() redraws the cards as the status changes.
void LoginScreen::signIn(const std::shared_ptr<User>& user) {
  if (user->rememberMe.value_or(false) && user->password) {
    unawaited(LoginDialog::authenticateUser(*this, user));
  } else {
    unawaited(LoginDialog::authenticateUserDialog(*this, false, user));
  }
  follow(user);
}

void LoginScreen::addUser() {
  std::weak_ptr<bool> alive = aliveToken();
  LoginDialog::authenticateUserDialog(*this).then(
      [this, alive](const Future<std::shared_ptr<User>>& done) {
        // A failed dialog, or one that ends without a user, leaves the cards as they are.
        if (alive.expired() || done.hasError() || !done.value()) return;
        follow(done.value());
      });
}

void LoginScreen::follow(const std::shared_ptr<User>& user) {
  std::weak_ptr<bool> alive = aliveToken();
  // A new profile of a stored customer number signs in as the stored profile.
  auto settings = ServiceProvider::maybeOf(*this) ? ServiceProvider::settingsOf(*this) : nullptr;
  // Status changes are reported on the profile returned here, which may be another object than the
  // one passed in, so the subscription has to be made on this one.
  std::shared_ptr<User> watched = AuthenticationService::signInProfile(settings, user);
  statusSubscriptions_.push_back(
      watched->onAuthenticationStatusChange().listen([this, alive](const AuthenticationStatus&) {
        if (alive.expired()) return;
        rebuildCards();
      }));
}

void LoginScreen::openFooterTarget(const std::string& path) {
  // The footer replaces the location (the drawer's entries are the ones laid over this page).
  if (Router* router = Router::of(*this)) router->go(path);
}

void LoginScreen::openUpdateLink() {
  if (!versionStatus_ || !versionStatus_->linuxLink) return;
  // The link comes from the backend: the URL service lets only web, mail and telephone links
  // leave the program.
  unawaited(UrlService::open(*versionStatus_->linuxLink));
}

void LoginScreen::openDrawer() {
  if (!mounted()) return;
  scaffold_->openEndDrawer();
}

// Tells the user how many profiles the migrated settings hold; null settings give a count of 0.
// Without localizations the dialog still opens, with empty texts.
void LoginScreen::showMigrationDialog(const std::shared_ptr<Settings>& settings) {
  auto l10n = AppLocalizations::of(*this);
  const std::string tenantKey = TenantConfig::of(ServiceProvider::tenantOf(*this)).key;
  DefaultDialogParams params;
  params.title = l10n ? l10n->profile_migration_dialog_title() : std::string();
  const std::int64_t count = settings ? static_cast<std::int64_t>(settings->users.size()) : 0;
  auto* text = Gtk::make_managed<Gtk::Label>(
      l10n ? l10n->profile_migration_dialog_content(l10n->app_title(tenantKey), count)
           : std::string());
  text->set_name("profile_migration_dialog_content");
  text->set_line_wrap(true);
  text->set_xalign(0);
  params.children.push_back(text);
  params.showSubmit = true;
  params.submitLabel = l10n ? l10n->profile_migration_dialog_button_ok() : std::string();
  params.maxWidth = 520;
  auto dialog = std::make_unique<DefaultDialog>(std::move(params));
  dialog->set_name("profile_migration_dialog");
  // Ownership of the dialog moves to openDialog, so it must not be used here afterwards.
  unawaited(UtilService::openDialog(*this, std::move(dialog)));
}

}  // namespace mensalo

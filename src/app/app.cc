/*
 * Builds the application's root widget and keeps it in step with settings, login state and window
 * state. The constructor fills in missing services, assembles the page and its overlays,
 * subscribes to changes and starts the settings load. Loaded and saved records both pass through
 * one coroutine, which publishes the record, awaits the platform's preparation, tries the
 * automatic login and then reapplies theme, language, provider and overlay. Window changes become
 * lifecycle states that renew the login and the push registration. Asynchronous work checks a
 * liveness token and a disposed flag before it touches the root. The run function creates the root
 * and ties deferred startup work to its first frame.
 */
#include "src/app/app.h"

#include <gdk/gdk.h>
#include <glib.h>
#include <gtkmm/container.h>
#include <gtkmm/window.h>

#include <algorithm>

#include "mensalo/async/scheduler.h"
#include "mensalo/embedding/startup_phases.h"
#include "mensalo/router/router.h"
#include "mensalo/ui/text_warmup.h"
#include "src/app/first_screen_fonts.h"
#include "src/config/tenant_config.h"
#include "src/extensions/secure_random.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/settings.h"
#include "src/models/user.h"
#include "src/provider/service_provider.h"
#include "src/screens/calendar/calendar_screen_contexts.h"
#include "src/screens/login/login_logo.h"
#include "src/screens/route_table.h"
#include "src/services/authentication_service.h"
#include "src/services/calendar_service.h"
#include "src/services/feedback_service.h"
#include "src/services/invoice_service.h"
#include "src/services/news_service.h"
#include "src/services/platform_service.h"
#include "src/services/push_service.h"
#include "src/services/registration_service.h"
#include "src/services/router_service.h"
#include "src/services/service_modal_service.h"
#include "src/services/settings_service.h"
#include "src/services/startup_deferral.h"
#include "src/services/util_service.h"
#include "src/themes/tenant_themes.h"
#include "src/widgets/connecting_overlay.h"
#include "src/widgets/dialog_host.h"
#include "src/widgets/idle_memory_release.h"
#include "src/widgets/theme_fade.h"
#include "src/widgets/widget_frame_waiter.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

// Time stamps in this code come from the scheduler's clock, so they may be subtracted from each
// other but not compared with another clock.
std::int64_t nowMs() {
  return Scheduler::current().now();
}

}  // namespace

// Services left null are replaced by the process-wide instances. All are borrowed, not owned, and
// must outlive the root, since even the destructor still uses the router service.
App::App(Tenant tenant, AppServices services) : tenant_(tenant), services_(std::move(services)) {
  set_name(kWidgetName);
  set_hexpand(true);
  set_vexpand(true);

  // The services, in the order the root takes them.
  auto& s = services_;
  if (!s.settingsService) s.settingsService = &SettingsService::instance();
  if (!s.routerService) s.routerService = &RouterService::instance();
  if (!s.authenticationService) s.authenticationService = &AuthenticationService::instance();
  s.authenticationService->setTenant(tenant_);
  if (!s.calendarService) s.calendarService = &CalendarService::instance();
  // Calendar operations show their dialogs on the screen they were started from.
  s.calendarService->setScreenContextFactory(&makeCalendarScreenContext);
  if (!s.feedbackService) s.feedbackService = &FeedbackService::instance();
  if (!s.newsService) s.newsService = &NewsService::instance();
  if (!s.pushService) s.pushService = &PushService::instance();
  if (!s.invoiceService) s.invoiceService = &InvoiceService::instance();
  // Must exist before the invoice hook below, which keeps a plain pointer to it. dispose() clears
  // that hook before this object goes.
  frames_ = std::make_unique<WidgetFrameWaiter>(*this);
  memoryRelease_ = std::make_unique<IdleMemoryRelease>(*this);
  s.invoiceService->afterNextFrame = [frames = frames_.get()](std::function<void()> work) {
    frames->endOfFrame().then([work = std::move(work)](const Future<void>&) { work(); });
  };
  if (!s.registrationService) s.registrationService = &RegistrationService::instance();
  if (!s.platformService) s.platformService = &PlatformService::instance();
  if (!s.serviceModalService) s.serviceModalService = &ServiceModalService::instance();
  if (!s.preferredLocales) s.preferredLocales = [] { return platformLocales(); };
  // The default captures the service and not the root, so a login still running does not depend on
  // the root's lifetime.
  if (!s.tryAutoLogin) {
    AuthenticationService* auth = s.authenticationService;
    s.tryAutoLogin = [auth](std::shared_ptr<Settings> settings, Tenant t) {
      return auth->tryAutoLogin(std::move(settings), t);
    };
  }
  s.routerService->setServices(s.authenticationService, s.feedbackService);
  s.routerService->setRouteTable(&appRouterConfig);

  themeController_ = std::make_unique<ThemeController>(TenantThemes::lightTheme(tenant_),
                                                       TenantThemes::darkTheme(tenant_));
  // Connected before the system preference is watched, so that a change found there reaches the
  // widgets. The explicit call after it sets the starting theme, for which no signal need have
  // fired.
  themeController_->signalChanged().connect(
      [this] { WidgetTheme::setCurrent(themeController_->current()); });
  themeController_->watchSystemPreference();
  WidgetTheme::setCurrent(themeController_->current());
  // Comes after the services are filled in, because dutiesHooks() copies their pointers into the
  // hooks.
  duties_ = std::make_unique<AppRootDuties>(dutiesHooks(std::move(s.duties)));

  // The page: the router's view inside the dialog layer, the overlays above both.
  dialogHost_ = Gtk::make_managed<DialogHost>();
  dialogHost_->set_name("app_dialog_host");
  Router& router = s.routerService->router();
  dialogHost_->add(router.view());
  dialogHost_->show();
  add(*dialogHost_);
  overlay_ = Gtk::make_managed<ConnectingOverlay>();
  // Overlays added later lie on top, so the theme fade also covers the connecting overlay.
  add_overlay(*overlay_);
  themeFade_ = Gtk::make_managed<ThemeFade>(kThemeChangeMs);
  add_overlay(*themeFade_);
  // Lets clicks reach the page while the fade lies over it.
  set_overlay_pass_through(*themeFade_, true);
  // Gives children a provider right away, with default settings until a record has been loaded.
  installProvider();
  // Runs before the window's teardown reaches the children.
  g_signal_connect(gobj(), "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     auto* app = static_cast<App*>(self);
                     // Disposal comes first: afterwards rebuild() returns at once, so nothing can
                     // use dialogHost_ once detachRouterView() has set it to null.
                     app->dispose();
                     app->detachRouterView();
                   }),
                   this);

  // The token expires in the destructor. Callbacks test it before disposed_, because disposed_ is
  // itself a member and may be read only while the root exists.
  std::weak_ptr<bool> alive = alive_;
  routerServiceChanged_ =
      s.routerService->signalChanged().connect([this] { updateConnectingOverlay(); });
  routerChanged_ = router.signalChanged().connect([this] { updateConnectingOverlay(); });

  settingsSubscription_ =
      s.settingsService->onChange().listen([this, alive](const std::shared_ptr<Settings>& saved) {
        if (!alive.expired()) unawaited(handleSettings(saved));
      });
  authenticatedUserSubscription_ =
      s.authenticationService->onAuthenticatedUser().listen([this, alive](const auto&) {
        if (!alive.expired() && !disposed_) duties_->schedulePushSync();
      });
  // A failed load and an empty result are treated alike: both leave the pointer null and lead to a
  // new record with a random id. It then takes the same path as a loaded one.
  s.settingsService->getSettings().then(
      [this, alive](const Future<std::shared_ptr<Settings>>& loaded) {
        if (alive.expired()) return;
        std::shared_ptr<Settings> settings;
        if (loaded.hasValue()) settings = loaded.value();
        if (!settings) {
          // Nothing could be read: start over with a new record rather than without any.
          settings = std::make_shared<Settings>(secureUuidV4());
        }
        unawaited(handleSettings(settings));
      });
  // Applies theme and language without waiting for the load. With no record yet, that means the
  // system theme and a language that is not stored.
  rebuild();
}

// Both calls do nothing if the "destroy" handler has already made them. Expiring the token last
// turns callbacks that are still pending into no-ops.
App::~App() {
  dispose();
  detachRouterView();
  *alive_ = false;
  alive_.reset();
}

void App::detachRouterView() {
  // The router outlives the root: its view is handed back, not destroyed with the window.
  if (!services_.routerService || dialogHost_ == nullptr) return;
  Gtk::Widget& view = services_.routerService->router().view();
  // The view is removed only from this root's own host, so a view that has meanwhile been placed
  // elsewhere stays there.
  if (view.get_parent() == dialogHost_) static_cast<Gtk::Container*>(dialogHost_)->remove(view);
  dialogHost_ = nullptr;
}

// Completes the caller's hooks. Those that report the root's own state and the router's login
// status are always replaced, while those that reach the user, settings, push and notice services
// are set only where the caller left them empty, so that a caller can substitute them.
AppRootDutiesHooks App::dutiesHooks(AppRootDutiesHooks hooks) {
  std::weak_ptr<bool> alive = alive_;
  auto& s = services_;
  hooks.settings = [this, alive] { return alive.expired() ? nullptr : settings_; };
  hooks.autoLoginInProgress = [this, alive] { return !alive.expired() && autoLoginInProgress_; };
  hooks.autoLoginSucceeded = [this, alive] { return !alive.expired() && autoLoginSucceeded_; };
  hooks.autoLoginSucceededAtMs = [this, alive]() -> std::optional<std::int64_t> {
    if (alive.expired()) return std::nullopt;
    return autoLoginSucceededAt_;
  };
  RouterService* router = s.routerService;
  hooks.rootNavigatorContext = [this, alive, router]() -> Gtk::Widget* {
    // Gives no widget once disposal has begun, so that nothing new is shown on a window being torn
    // down.
    if (alive.expired() || disposed_) return nullptr;
    return router->rootNavigatorContext();
  };
  hooks.lastAuthenticationStatus = [router] { return router->lastAuthenticationStatus; };
  AuthenticationService* auth = s.authenticationService;
  if (!hooks.currentUser) hooks.currentUser = [auth] { return auth->currentUser; };
  SettingsService* settingsService = s.settingsService;
  if (!hooks.saveSettings) {
    hooks.saveSettings = [settingsService](std::shared_ptr<Settings> settings) {
      return settingsService->saveSettings(std::move(settings));
    };
  }
  PushService* push = s.pushService;
  if (!hooks.pushSetup) {
    hooks.pushSetup = [push](Gtk::Widget* context, std::shared_ptr<Settings> settings) {
      return push->setup(context, std::move(settings));
    };
  }
  if (!hooks.pushUnregister) {
    hooks.pushUnregister = [push](Gtk::Widget* context, std::shared_ptr<Settings> settings) {
      return push->unregister(context, std::move(settings), false);
    };
  }
  ServiceModalService* notices = s.serviceModalService;
  Tenant tenant = tenant_;
  if (!hooks.fetchActiveModal) {
    hooks.fetchActiveModal = [notices, tenant] {
      return notices->fetchActiveModal(TenantConfig::of(tenant));
    };
  }
  return hooks;
}

// The overlay needs a login in progress and a location other than logout. No status at all hides
// it, and a missing path is tested as an empty one.
bool App::showsConnectingOverlay(const std::optional<AuthenticationStatus>& status,
                                 const std::optional<std::string>& currentPath) {
  if (!status || status->loginState != LoginState::progress) return false;
  return !RouterService::isLogoutLocation(currentPath.value_or(""));
}

ThemeMode App::themeModeOf(const Settings* settings) {
  if (!settings || !settings->themeMode) return ThemeMode::system;
  return themeModeFromString(*settings->themeMode);
}

bool App::isSupportedLanguage(const std::string& languageCode) {
  const auto& supported = AppLocalizations::supportedLanguages;
  return std::find(supported.begin(), supported.end(), languageCode) != supported.end();
}

// The stored language, if it can be used. A missing, empty or unsupported code gives nothing,
// which lets resolveLanguage() choose another.
std::optional<std::string> App::fixedLanguage() const {
  if (!settings_ || !settings_->languageCode) return std::nullopt;
  const std::string& code = *settings_->languageCode;
  if (code.empty() || !isSupportedLanguage(code)) return std::nullopt;
  return code;
}

// Picks the language and may change and save the record. Suppose "xx" is stored, the desktop
// prefers "fr" then "en", and only "en" of these is supported: "xx" is cleared and saved, "fr" is
// skipped, and "en" is stored, saved and returned. Without a match the default is returned but not
// stored, so a later call looks at the preferences again. Without a record the caller decides.
std::optional<std::string> App::resolveLanguage(const std::vector<Locale>& preferred) {
  if (!settings_) return std::nullopt;
  if (auto fixed = fixedLanguage()) return fixed;
  Settings& record = *settings_;
  // The unusable code is cleared at most once per root, so repeated rebuilds do not keep saving
  // the same reset.
  if (record.languageCode && !record.languageCode->empty() && !storedLanguageReset_) {
    storedLanguageReset_ = true;
    record.languageCode.reset();
    unawaited(services_.settingsService->saveSettings(settings_));
  }
  for (const Locale& locale : preferred) {
    if (!isSupportedLanguage(locale.languageCode)) continue;
    record.languageCode = locale.languageCode;
    unawaited(services_.settingsService->saveSettings(settings_));
    return locale.languageCode;
  }
  return std::string(kDefaultLanguage);
}

// Takes over a loaded or saved record. It is passed by value so that it survives the suspension
// below. Calls may overlap: each continues with its own record for the login, but rebuild() reads
// settings_, so the latest one taken decides what is shown.
Future<void> App::handleSettings(std::shared_ptr<Settings> settings) {
  if (disposed_ || !settings) co_return;
  std::weak_ptr<bool> alive = alive_;
  // Called while settings_ still holds the previous record, which is also what the settings hook
  // returns at this moment.
  const bool pushChanged = duties_->takeSettings(*settings);
  settings_ = settings;
  services_.authenticationService->settings = settings;
  try {
    co_await services_.platformService->init(settings);
  } catch (...) {
    // A migration that failed leaves the record as it was; the program goes on with it.
  }
  // The root may have been destroyed or disposed during the await, so no member is touched before
  // this test.
  if (alive.expired() || disposed_) co_return;
  // Follows init() so that the migration flag is read as init() left it. It is not awaited: the
  // page is rebuilt while the login runs.
  unawaited(maybeAutoLogin(settings));
  if (pushChanged) duties_->schedulePushSync();
  duties_->scheduleServiceModalCheck();
  rebuild();
}

// Tries the automatic login at most once per root. A record whose migration is incomplete does not
// use up the attempt, so a later record can still start it. A failed attempt is not repeated.
Future<void> App::maybeAutoLogin(std::shared_ptr<Settings> settings) {
  if (autoLoginAttempted_ || autoLoginInProgress_ || !settings->userMigrationComplete) co_return;
  std::weak_ptr<bool> alive = alive_;
  // Both flags are set before the await, otherwise an overlapping call could start a second login.
  autoLoginAttempted_ = true;
  autoLoginInProgress_ = true;
  std::exception_ptr failure;
  try {
    const bool started = co_await services_.tryAutoLogin(settings, tenant_);
    if (started && !alive.expired()) {
      autoLoginSucceeded_ = true;
      autoLoginSucceededAt_ = nowMs();
    }
  } catch (...) {
    // Kept and rethrown at the end, so that the progress flag is reset and the notice check
    // scheduled after a failure too.
    failure = std::current_exception();
  }
  if (alive.expired()) co_return;
  autoLoginInProgress_ = false;
  if (!disposed_) duties_->scheduleServiceModalCheck();
  if (failure) std::rethrow_exception(failure);
}

// Can be called repeatedly: an unchanged theme mode or language causes no fade and no page
// renewal. The provider, however, is replaced each time.
void App::rebuild() {
  if (disposed_) return;
  duties_->scheduleServiceModalCheck();
  applyTheme();
  applyLanguage();
  installProvider();
  updateConnectingOverlay();
}

void App::installProvider() {
  // One record shared by all roots in the process until their own is loaded, so a value written to
  // it would show up in each of them.
  static const auto defaults = std::make_shared<Settings>();
  auto provider = std::make_shared<ServiceProvider>();
  const auto& s = services_;
  provider->settings = settings_ ? settings_ : defaults;
  provider->tenant = tenant_;
  provider->settingsService = s.settingsService;
  provider->authenticationService = s.authenticationService;
  provider->calendarService = s.calendarService;
  provider->feedbackService = s.feedbackService;
  provider->newsService = s.newsService;
  provider->pushService = s.pushService;
  provider->invoiceService = s.invoiceService;
  provider->registrationService = s.registrationService;
  provider->platformService = s.platformService;
  provider->routerService = s.routerService;
  provider->serviceModalService = s.serviceModalService;
  // A plain pointer to an object the root owns: users of the provider must not keep it beyond the
  // root.
  provider->themeController = themeController_.get();
  ServiceProvider::install(*this, std::move(provider));
}

void App::applyTheme() {
  const ThemeMode mode = themeModeOf(settings_.get());
  if (mode == themeController_->mode()) return;
  const Brightness before = themeController_->brightness();
  // Works out the coming brightness before the switch. Going from "system" on a dark desktop to
  // "dark" changes the mode but not the brightness, so no fade is started.
  const Brightness after = mode == ThemeMode::system ? themeController_->systemBrightness()
                           : mode == ThemeMode::dark ? Brightness::dark
                                                     : Brightness::light;
  // Started before setMode(), while the page still has its old look. An unmapped root has nothing
  // on screen to fade.
  if (before != after && get_mapped()) themeFade_->start(*dialogHost_);
  themeController_->setMode(mode);
}

// Resolves the language, publishes its texts and renews the pages if it changed. The preferences
// are consulted without storing anything only while no record is loaded.
void App::applyLanguage() {
  std::optional<std::string> code = resolveLanguage(services_.preferredLocales());
  if (!code) {
    // Before the first load: the desktop's first supported language, else German, stored nowhere.
    code = kDefaultLanguage;
    for (const Locale& locale : services_.preferredLocales()) {
      if (isSupportedLanguage(locale.languageCode)) {
        code = locale.languageCode;
        break;
      }
    }
  }
  std::shared_ptr<const AppLocalizations> catalogue;
  try {
    catalogue = lookupAppLocalizations(*code);
  } catch (const UnsupportedLocaleError&) {
    catalogue = lookupAppLocalizations(kDefaultLanguage);
  }
  // False on the first run, when language_ is empty, so startup causes no renewal. A later step
  // from "de" to "en" does.
  const bool changed = language_ && *language_ != catalogue->localeCode;
  language_ = catalogue->localeCode;
  // The new texts must be in place before renew(), since the pages read them while being built.
  AppLocalizations::setCurrent(catalogue);
  AppLocalizations::provide(*this, catalogue);
  title_ = catalogue->app_title(tenantName(tenant_));
  Router& router = services_.routerService->router();
  // Pages and frames read their texts when they are built: the whole window, every page of the
  // stack included, is built anew in the new language.
  if (changed && router.started()) router.renew();
}

bool App::connectingOverlayShown() const {
  return overlay_ != nullptr && overlay_->get_visible();
}

void App::updateConnectingOverlay() {
  if (disposed_ || overlay_ == nullptr) return;
  const RouterService& router = *services_.routerService;
  overlay_->present(showsConnectingOverlay(router.lastAuthenticationStatus, router.currentPath));
}

// Any state other than resumed counts as background, so merely losing the focus starts the clock.
void App::didChangeAppLifecycleState(AppLifecycleState state) {
  lifecycleState_ = state;
  if (disposed_) return;
  if (state == AppLifecycleState::resumed) {
    // The future is kept, so that the work of the latest resume can be followed.
    lastResume_ = handleAppResumed();
  } else {
    markAppBackgrounded();
  }
}

void App::markAppBackgrounded() {
  // Only the first mark counts: inactive at 1000 ms and hidden at 5000 ms keep 1000, so a resume
  // at 9000 measures 8000 ms away.
  if (!backgroundedAt_) backgroundedAt_ = nowMs();
}

// Chooses by the time away: shorter than the limit, or with no mark, the login is merely ensured;
// from exactly the limit on, the foreground disconnect is triggered. The push sync follows only if
// that step finishes without an exception.
Future<void> App::handleAppResumed() {
  std::optional<std::int64_t> since = backgroundedAt_;
  // Cleared before the first await, so that going to the background again during it sets a new
  // mark.
  backgroundedAt_.reset();
  std::weak_ptr<bool> alive = alive_;
  AuthenticationService& auth = *services_.authenticationService;
  if (!since || nowMs() - *since < kForegroundDisconnectMs) {
    co_await auth.ensureAuthenticated();
  } else {
    co_await auth.triggerForegroundDisconnect();
  }
  if (alive.expired() || disposed_) co_return;
  duties_->schedulePushSync(true);
}

void App::on_hierarchy_changed(Gtk::Widget* previousToplevel) {
  Gtk::Overlay::on_hierarchy_changed(previousToplevel);
  auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
  // get_toplevel() returns the topmost ancestor even when the root is in no window, hence the cast
  // and the toplevel test.
  followWindow(window != nullptr && window->get_is_toplevel() ? window : nullptr);
}

// Drops the old window's connections before making new ones, so a moved root never listens to two
// windows. Null, or a disposed root, ends with no connections.
void App::followWindow(Gtk::Window* window) {
  for (auto& c : windowConnections_)
    c.disconnect();
  windowConnections_.clear();
  if (window == nullptr || disposed_) return;
  windowConnections_.push_back(
      window->property_is_active().signal_changed().connect([this] { windowStateChanged(); }));
  windowConnections_.push_back(window->signal_window_state_event().connect(
      [this](GdkEventWindowState*) {
        windowStateChanged();
        // False lets the event go on to the window's other handlers.
        return false;
      },
      false));
}

void App::windowStateChanged() {
  auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
  if (window == nullptr) return;
  AppLifecycleState state = AppLifecycleState::resumed;
  GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(window->gobj()));
  // Tested before the focus, because a minimized window is normally inactive too and would
  // otherwise be reported as inactive. Before the window is realized there is no GdkWindow to ask.
  if (gdkWindow != nullptr && (gdk_window_get_state(gdkWindow) & GDK_WINDOW_STATE_ICONIFIED)) {
    state = AppLifecycleState::hidden;
  } else if (!window->is_active()) {
    state = AppLifecycleState::inactive;
  }
  // Focus and window-state signals can both report one change, and only a state that differs from
  // the last is passed on.
  if (state != lifecycleState_) didChangeAppLifecycleState(state);
}

// Ends the root's work without destroying its widgets. It may run twice, from "destroy" and from
// the destructor, and the second run returns at once.
void App::dispose() {
  if (disposed_) return;
  // Runs before the flag is set, so the duties can still get the navigator's widget through their
  // hook while they shut down.
  if (duties_) duties_->dispose();
  disposed_ = true;
  // The process-wide service outlives the root: its frames are no longer this window's.
  if (services_.invoiceService) services_.invoiceService->afterNextFrame = nullptr;
  settingsSubscription_.cancel();
  authenticatedUserSubscription_.cancel();
  for (auto& c : windowConnections_)
    c.disconnect();
  windowConnections_.clear();
  // These two handlers capture the root without the liveness token, so they must be disconnected
  // before it goes.
  routerServiceChanged_.disconnect();
  routerChanged_.disconnect();
}

// Order matters here: the deferral is being watched before the root is constructed, so work
// started by the constructor can already wait for the first frame. The returned root is managed by
// the host container, and the caller must not delete it.
App& RunnerTenant::run(Tenant tenant, Gtk::Container& host, AppServices services) {
  // The first screen's fonts load on a worker while the root and the screen are built (started
  // when the host said that the toolkit had started, else here); the screen's text takes them over
  // before its first widget is realized (the first that measures text), or at the first frame at
  // the latest.
  ui::startTextWarmup(firstScreenFonts());
  // The root's start is watched: work that can wait for the first frame does.
  StartupDeferral::watch();
  // The time-zone data are loaded once, after the first frame; a Berlin date asked for before
  // loads them then.
  StartupDeferral::afterFirstFrame([] {
    try {
      (void)UtilService::berlin();
    } catch (const std::exception&) {
      // Without the zone data the dates fall back as their owners decide; the start goes on.
    }
  });
  // A login picture decoded ahead that the first frame did not show is not kept for later.
  StartupDeferral::afterFirstFrame([] { LoginPicture::dropEarlyDecodes(); });
  auto* app = Gtk::make_managed<App>(tenant, std::move(services));
  app->show();
  // The first frame of the root ends the wait of the deferred work.
  app->signal_draw().connect(
      [](const Cairo::RefPtr<Cairo::Context>&) {
        ui::adoptWarmedText();
        // The draw handler runs for each frame, and the test lets only the first release the
        // deferred work.
        if (StartupDeferral::waiting()) StartupDeferral::firstFrameDrawn();
        return false;
      },
      true);
  host.add(*app);
  // Once the root is in its window, the next of its widgets to be realized is the first
  // screen's. The hook holds the root weakly: a root gone before that leaves it to the next
  // realized widget of any root.
  auto armed = std::make_shared<sigc::connection>();
  *armed = app->signal_map().connect(
      [app, armed] {
        // Only the first mapping installs the hook; being hidden and shown again adds no second
        // one.
        armed->disconnect();
        // Allocated on the heap because the hook outlives this handler. The destroy function
        // passed with the hook clears and frees it.
        auto* root = g_new0(GWeakRef, 1);
        g_weak_ref_init(root, app->gobj());
        // An emission hook sees the realize signal of all widgets in the process, which is why
        // each one is checked against the root.
        g_signal_add_emission_hook(
            g_signal_lookup("realize", GTK_TYPE_WIDGET), 0,
            [](GSignalInvocationHint*, guint count, const GValue* values,
               gpointer data) -> gboolean {
              auto* widget = count > 0 ? GTK_WIDGET(g_value_get_object(&values[0])) : nullptr;
              // Returns a strong reference, or null once the root is gone, and the unref below
              // balances it.
              auto* rootWidget =
                  static_cast<GtkWidget*>(g_weak_ref_get(static_cast<GWeakRef*>(data)));
              // A widget is not its own ancestor, so the root's own realization does not count,
              // only that of a widget inside it.
              const bool theRoots =
                  rootWidget == nullptr ||
                  (widget != nullptr && gtk_widget_is_ancestor(widget, rootWidget));
              if (rootWidget != nullptr) g_object_unref(rootWidget);
              // TRUE keeps the hook waiting for the next widget, while FALSE at the end removes it
              // after its single use.
              if (!theRoots) return TRUE;
              ui::adoptWarmedText();
              return FALSE;
            },
            root,
            [](gpointer data) {
              g_weak_ref_clear(static_cast<GWeakRef*>(data));
              g_free(data);
            });
      },
      true);
  mensalo_report_startup_phase("root built");
  return *app;
}

}  // namespace mensalo

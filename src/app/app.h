#pragma once

#include <gtkmm/overlay.h>
#include <sigc++/connection.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mensalo/async/broadcast.h"
#include "mensalo/async/future.h"
#include "src/app/app_root_duties.h"
#include "src/config/tenant.h"
#include "src/enums/app_lifecycle_state.h"
#include "src/extensions/platform_locales.h"
#include "src/models/authentication_status.h"
#include "src/themes/theme_controller.h"
#include "src/widgets/connecting_overlay.h"

namespace Gtk {
class Container;
class Window;
}  // namespace Gtk

namespace mensalo {

class AuthenticationService;
class CalendarService;
class DialogHost;
class IdleMemoryRelease;
class FeedbackService;
class InvoiceService;
class NewsService;
class PlatformService;
class PushService;
class RegistrationService;
class RouterService;
class ServiceModalService;
class SettingsService;
class Settings;
class ThemeFade;
class WidgetFrameWaiter;

// Where the window stands, as the root hears of it.

// The services the root works with. Every empty one is the process-wide instance; tests hand
// their own.
struct AppServices {
  SettingsService* settingsService = nullptr;
  RouterService* routerService = nullptr;
  AuthenticationService* authenticationService = nullptr;
  CalendarService* calendarService = nullptr;
  FeedbackService* feedbackService = nullptr;
  NewsService* newsService = nullptr;
  PushService* pushService = nullptr;
  InvoiceService* invoiceService = nullptr;
  RegistrationService* registrationService = nullptr;
  PlatformService* platformService = nullptr;
  ServiceModalService* serviceModalService = nullptr;
  // The desktop's preferred locales, most preferred first; platformLocales() when empty.
  std::function<std::vector<Locale>()> preferredLocales;
  // AuthenticationService::tryAutoLogin when empty.
  std::function<Future<bool>(std::shared_ptr<Settings>, Tenant)> tryAutoLogin;
  // Hooks of the push and notice duties; those left empty use the services above.
  AppRootDutiesHooks duties;
};

// The root of the user interface: it loads the settings and follows their saves, starts the one
// automatic sign-in of the run, picks language and theme, lays the connecting overlay over the
// pages while a visible sign-in runs and hears when the window leaves and regains the foreground.
// Below it: the service provider's scope, the dialog layer and the router's pages.
class App : public Gtk::Overlay {
 public:
  static constexpr const char* kWidgetName = "app_root";
  static constexpr const char* kOverlayName = ConnectingOverlay::kName;
  static constexpr const char* kOverlayFallbackMessage = ConnectingOverlay::kFallbackMessage;
  static constexpr std::int64_t kForegroundDisconnectMs = 30000;
  static constexpr std::int64_t kThemeChangeMs = 200;
  static constexpr const char* kDefaultLanguage = "de";

  explicit App(Tenant tenant, AppServices services = {});
  ~App() override;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  Tenant tenant() const { return tenant_; }

  // The connecting overlay's rule: a sign-in that shows progress, outside the sign-in areas.
  static bool showsConnectingOverlay(const std::optional<AuthenticationStatus>& status,
                                     const std::optional<std::string>& currentPath);
  // "light" and "dark" exactly; anything else follows the desktop.
  static ThemeMode themeModeOf(const Settings* settings);
  // Whether a language code names one of the five supported languages.
  static bool isSupportedLanguage(const std::string& languageCode);

  // The stored language when it is supported, else none.
  std::optional<std::string> fixedLanguage() const;
  // The language the root shows, after the resolution rules (which may change and save the
  // record); none while no settings are loaded.
  std::optional<std::string> resolveLanguage(const std::vector<Locale>& preferred);

  // The record last received, or null before the first load.
  const std::shared_ptr<Settings>& settings() const { return settings_; }
  // The language the catalogue shows now, or none before the first load.
  const std::optional<std::string>& language() const { return language_; }
  // The application's title for the tenant, or none without a catalogue.
  const std::optional<std::string>& title() const { return title_; }
  ThemeController& themeController() { return *themeController_; }
  DialogHost& dialogHost() { return *dialogHost_; }
  bool connectingOverlayShown() const;
  AppRootDuties& duties() { return *duties_; }

  bool autoLoginAttempted() const { return autoLoginAttempted_; }
  bool autoLoginInProgress() const { return autoLoginInProgress_; }
  bool autoLoginSucceeded() const { return autoLoginSucceeded_; }

  // Rebuilds what depends on the settings and the sign-in state.
  void rebuild();
  // Re-evaluates the connecting overlay only.
  void updateConnectingOverlay();

  // What the window reports; tests call it directly.
  void didChangeAppLifecycleState(AppLifecycleState state);
  // Completes when the last return to the foreground has asked for the connection check and
  // the push pass.
  Future<void> lastResume() const { return lastResume_; }

  // Ends the duties, the subscriptions and the window's reports; also run by the destructor.
  void dispose();

 protected:
  void on_hierarchy_changed(Gtk::Widget* previousToplevel) override;

 private:
  Future<void> handleSettings(std::shared_ptr<Settings> settings);
  Future<void> maybeAutoLogin(std::shared_ptr<Settings> settings);
  Future<void> handleAppResumed();
  void markAppBackgrounded();
  void applyLanguage();
  void applyTheme();
  void installProvider();
  void followWindow(Gtk::Window* window);
  void windowStateChanged();
  void detachRouterView();
  AppRootDutiesHooks dutiesHooks(AppRootDutiesHooks overrides);

  Tenant tenant_;
  AppServices services_;
  std::shared_ptr<Settings> settings_;
  std::optional<std::string> language_;
  std::optional<std::string> title_;
  bool autoLoginAttempted_ = false;
  bool autoLoginInProgress_ = false;
  bool autoLoginSucceeded_ = false;
  std::optional<std::int64_t> autoLoginSucceededAt_;
  bool storedLanguageReset_ = false;
  std::optional<std::int64_t> backgroundedAt_;
  AppLifecycleState lifecycleState_ = AppLifecycleState::resumed;
  Future<void> lastResume_ = Future<void>::ready();
  bool disposed_ = false;

  std::unique_ptr<ThemeController> themeController_;
  std::unique_ptr<AppRootDuties> duties_;
  // The window's frames, for the services that wait for one.
  std::unique_ptr<WidgetFrameWaiter> frames_;
  std::unique_ptr<IdleMemoryRelease> memoryRelease_;
  DialogHost* dialogHost_ = nullptr;
  ConnectingOverlay* overlay_ = nullptr;
  ThemeFade* themeFade_ = nullptr;
  Subscription settingsSubscription_;
  Subscription authenticatedUserSubscription_;
  sigc::connection routerServiceChanged_;
  sigc::connection routerChanged_;
  std::vector<sigc::connection> windowConnections_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Starts the application of a tenant: the time-zone data, then the root inside the host.
struct RunnerTenant {
  static App& run(Tenant tenant, Gtk::Container& host, AppServices services = {});
};

}  // namespace mensalo

#pragma once

#include <sigc++/connection.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>

#include "src/config/app_mode.h"
#include "src/config/environment.h"
#include "src/config/tenant.h"
#include "src/models/settings.h"
#include "src/themes/theme.h"

namespace Gtk {
class Widget;
}

namespace mensalo {

class AuthenticationService;
class CalendarService;
class FeedbackService;
class InvoiceService;
class NewsService;
class PlatformService;
class PushService;
class RegistrationService;
class RouterService;
class ServiceModalService;
class SettingsService;
class ThemeController;
struct TenantConfig;

// A screen looked for the service provider where none is installed above it.
class ServiceProviderNotFound : public std::logic_error {
 public:
  ServiceProviderNotFound() : std::logic_error("No ServiceProvider found above this widget") {}
};

// A screen asked for a service that the provider above it does not carry: the root fills every
// slot, so this is a wiring fault (or a test that did not hand its fake in).
class ServiceNotProvided : public std::logic_error {
 public:
  ServiceNotProvided() : std::logic_error("The ServiceProvider carries no such service") {}
};

// What the root hands every screen: the settings record, the tenant and the long-lived services.
// It owns none of them; they are process-wide and shared with the root.
class ServiceProvider {
 public:
  std::shared_ptr<Settings> settings;
  Tenant tenant = Tenant::orv;
  SettingsService* settingsService = nullptr;
  AuthenticationService* authenticationService = nullptr;
  CalendarService* calendarService = nullptr;
  FeedbackService* feedbackService = nullptr;
  NewsService* newsService = nullptr;
  PushService* pushService = nullptr;
  InvoiceService* invoiceService = nullptr;
  RegistrationService* registrationService = nullptr;
  PlatformService* platformService = nullptr;
  RouterService* routerService = nullptr;
  ServiceModalService* serviceModalService = nullptr;
  // Where the theme in force comes from when no part of the tree sets its own brightness.
  const ThemeController* themeController = nullptr;

  // The one way a screen takes a service: the one this provider carries, filled by the root (a
  // test hands in its fakes). Throws ServiceNotProvided for an empty slot. The caller includes
  // the service's header; this layer names the services only.
  template <class S>
  S& service() const {
    S* carried = this->carried<S>();
    if (carried == nullptr) throw ServiceNotProvided();
    return *carried;
  }
  // The same through the provider above the context (or the one it last found); throws
  // ServiceProviderNotFound outside any provider.
  template <class S>
  static S& serviceOf(Gtk::Widget& context) {
    return of(context).service<S>();
  }

  // Dependants are told of a new provider only when the settings' JSON text differs.
  bool updateShouldNotify(const ServiceProvider& old) const;

  // Places the provider above the host's descendants; a provider that replaces another tells the
  // dependants when updateShouldNotify says so.
  static void install(Gtk::Widget& host, std::shared_ptr<ServiceProvider> provider);
  // Calls rebuild whenever the provider above the context is replaced by one that notifies.
  static sigc::connection dependOn(Gtk::Widget& context, std::function<void()> rebuild);

  static ServiceProvider& of(Gtk::Widget& context);
  static ServiceProvider* maybeOf(Gtk::Widget& context);
  static ServiceProvider& read(Gtk::Widget& context);
  static Tenant tenantOf(Gtk::Widget& context);
  static Tenant tenantRead(Gtk::Widget& context);
  static std::shared_ptr<Settings> settingsOf(Gtk::Widget& context);
  static const TenantConfig& tenantConfig(Gtk::Widget& context);
  // A new environment, with a new transport, for the tenant and the current connection mode.
  static Environment environment(Gtk::Widget& context);
  // Where environment() reads the current connection mode. Its owner, the authentication
  // service, sits in the layer above and sets this when it is built; until then the mode is
  // production, the mode a new authentication service starts in.
  using ModeLookup = AppMode (*)(const ServiceProvider& provider);
  static void setModeLookup(ModeLookup lookup);
  // The tenant's light or dark theme, after the brightness in force at the context.
  static Theme theme(Gtk::Widget& context);
  static ColorScheme colorScheme(Gtk::Widget& context);

  // Makes the part of the tree below the widget use a theme of this brightness.
  static void setBrightnessAt(Gtk::Widget& widget, Brightness brightness);

 private:
  template <class S>
  S* carried() const {
    if constexpr (std::is_same_v<S, SettingsService>)
      return settingsService;
    else if constexpr (std::is_same_v<S, AuthenticationService>)
      return authenticationService;
    else if constexpr (std::is_same_v<S, CalendarService>)
      return calendarService;
    else if constexpr (std::is_same_v<S, FeedbackService>)
      return feedbackService;
    else if constexpr (std::is_same_v<S, NewsService>)
      return newsService;
    else if constexpr (std::is_same_v<S, PushService>)
      return pushService;
    else if constexpr (std::is_same_v<S, InvoiceService>)
      return invoiceService;
    else if constexpr (std::is_same_v<S, RegistrationService>)
      return registrationService;
    else if constexpr (std::is_same_v<S, PlatformService>)
      return platformService;
    else if constexpr (std::is_same_v<S, RouterService>)
      return routerService;
    else if constexpr (std::is_same_v<S, ServiceModalService>)
      return serviceModalService;
    else
      static_assert(sizeof(S*) == 0, "ServiceProvider carries no such service");
  }
};

}  // namespace mensalo

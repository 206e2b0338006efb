/*
 * Picks the service a screen works with: the one its provider names, else the program's shared
 * instance, so a null provider or an unset pointer still gives a usable reference. The widget
 * overload finds the provider and then takes the same path.
 */
#include "src/screens/screen_services.h"

#include "src/provider/service_provider.h"
#include "src/services/authentication_service.h"
#include "src/services/settings_service.h"

namespace mensalo {

AuthenticationService& authenticationServiceOf(const ServiceProvider* provider) {
  if (provider != nullptr && provider->authenticationService != nullptr) {
    return *provider->authenticationService;
  }
  return AuthenticationService::instance();
}

AuthenticationService& authenticationServiceOf(Gtk::Widget& context) {
  return authenticationServiceOf(ServiceProvider::maybeOf(context));
}

SettingsService& settingsServiceOf(const ServiceProvider* provider) {
  if (provider != nullptr && provider->settingsService != nullptr) {
    return *provider->settingsService;
  }
  return SettingsService::instance();
}

}  // namespace mensalo

#pragma once

namespace Gtk {
class Widget;
}

namespace mensalo {

class AuthenticationService;
class ServiceProvider;
class SettingsService;

// The services a screen works with: the ones its provider names (tests hand in their own), else
// the program's.
AuthenticationService& authenticationServiceOf(const ServiceProvider* provider);
AuthenticationService& authenticationServiceOf(Gtk::Widget& context);
SettingsService& settingsServiceOf(const ServiceProvider* provider);

}  // namespace mensalo

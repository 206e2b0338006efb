#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "mensalo/async/future.h"
#include "src/models/settings.h"

namespace Gtk {
class Widget;
}

namespace mensalo {

class AuthenticationService;

// Joins the device's push messaging to the backend. This desktop has no push platform: the
// service is never ready, and every operation ends at its first step. A context is the screen
// that asked; null means that screen is gone.
class PushService {
 public:
  // A registration is sent again at the latest after this long (30 days).
  static constexpr std::int64_t kResendAfterMs = 30LL * 24 * 60 * 60 * 1000;

  static PushService& instance();
  // Tests make their own; the program uses instance().
  explicit PushService(AuthenticationService& authenticationService);

  static void bootstrap();
  static void firebaseMessagingBackgroundHandler(const Json& message);

  std::function<void()> tokenRefreshCancel;
  std::function<void()> openedAppCancel;
  std::function<void()> foregroundCancel;
  bool backgroundHandlerRegistered = false;
  std::optional<std::string> lastRegistrationSignature;
  // Wall-clock milliseconds of the last successful registration.
  std::optional<std::int64_t> lastRegistrationTime;

  // Whether a push platform with an initialised app exists; never on this desktop.
  bool firebaseReady() const;
  Future<bool> hasNotificationPermission();
  Future<bool> setup(Gtk::Widget* context, std::shared_ptr<Settings> settings);
  Future<bool> enable(Gtk::Widget* context, std::shared_ptr<Settings> settings, bool feedback);
  // Registers the installation with the backend ("register" in the protocol).
  Future<void> registerInstallation(Gtk::Widget* context, std::shared_ptr<Settings> settings,
                                    bool feedback);
  Future<void> unregister(Gtk::Widget* context, std::shared_ptr<Settings> settings, bool feedback);
  Future<void> disableLocalPush();
  Future<void> handleNewToken(Gtk::Widget* context, std::shared_ptr<Settings> settings,
                              std::optional<std::string> token, bool feedback);
  Future<void> registerOnBackend(Gtk::Widget* context, Json kwargs);
  bool hasConnectedSession(Gtk::Widget* context) const;
  void showActivationError(Gtk::Widget* context, std::exception_ptr error);
  void addMessageHandling(Gtk::Widget* context);

  // The keyword arguments of the registration for this token and the push-enabled profiles.
  static Json registrationArguments(const Settings& settings, const std::string& token);

 private:
  AuthenticationService& authenticationService_;
};

}  // namespace mensalo

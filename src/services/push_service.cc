/*
 * Keeps the backend's push registration in step with the device. firebaseReady is constantly
 * false, so setup and enable return false before they do anything. handleNewToken does not ask it:
 * it builds the arguments, skips a send that repeats a recent one and registers through the
 * signed-in user's session. The two lastRegistration fields remember what was sent, and
 * disableLocalPush clears them. Backend failures do not reach the callers of handleNewToken and
 * unregister.
 */
#include "src/services/push_service.h"

#include "mensalo/wamp/session.h"
#include "src/config/tenant_config.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/services/authentication_service.h"
#include "src/services/util_service.h"

namespace mensalo {

PushService& PushService::instance() {
  static auto* service = new PushService(AuthenticationService::instance());
  return *service;
}

PushService::PushService(AuthenticationService& authenticationService)
    : authenticationService_(authenticationService) {}

void PushService::bootstrap() {
  // Initialising the push platform fails here, which is ignored: the service stays not ready.
}

void PushService::firebaseMessagingBackgroundHandler(const Json&) {}

// The switch for this class: while it is false, registerInstallation does nothing and unregister
// stops after its local part.
bool PushService::firebaseReady() const {
  return false;
}

Future<bool> PushService::hasNotificationPermission() {
  return Future<bool>::ready(true);
}

// Registers without feedback when permission is given and unregisters when it is not. The result
// tells the permission, not whether the backend accepted anything.
Future<bool> PushService::setup(Gtk::Widget* context, std::shared_ptr<Settings> settings) {
  if (!firebaseReady()) co_return false;
  bool permitted = false;
  try {
    permitted = co_await hasNotificationPermission();
    if (!context) co_return false;
    if (permitted) {
      co_await registerInstallation(context, settings, false);
    } else {
      co_await unregister(context, settings, false);
    }
    co_return permitted;
  } catch (...) {
  }
  // Reached only after an exception. C++ forbids co_await inside a catch block, so the clean-up
  // has to follow it.
  co_await disableLocalPush();
  co_return false;
}

Future<bool> PushService::enable(Gtk::Widget* context, std::shared_ptr<Settings> settings,
                                 bool feedback) {
  if (!firebaseReady()) co_return false;
  try {
    bool permitted = co_await hasNotificationPermission();
    if (context) {
      if (permitted) {
        co_await registerInstallation(context, settings, feedback);
        co_return true;
      }
      co_await unregister(context, settings, false);
      co_return false;
    }
  } catch (...) {
  }
  // Reached after an exception and also with a null context, whereas setup answers a null context
  // without this clean-up.
  co_await disableLocalPush();
  co_return false;
}

Future<void> PushService::registerInstallation(Gtk::Widget* context,
                                               std::shared_ptr<Settings> settings, bool feedback) {
  // Token handling needs the push platform, which this desktop does not have.
  if (!firebaseReady()) co_return;
  (void)context;
  (void)settings;
  (void)feedback;
}

Future<void> PushService::unregister(Gtk::Widget* context, std::shared_ptr<Settings> settings,
                                     bool feedback) {
  // Local state goes first, so it is cleared even when the backend cannot be reached.
  co_await disableLocalPush();
  if (!firebaseReady() || !context) co_return;
  if (!hasConnectedSession(context)) co_return;
  Json kwargs = Json::object();
  // Without a record or UUID the key is still sent, as null.
  kwargs["uuid"] =
      settings && settings->installationUuid ? Json(*settings->installationUuid) : Json();
  (void)feedback;
  try {
    // The user and the session are set here: hasConnectedSession tested both, and there is no wait
    // in between.
    co_await authenticationService_.currentUser->session->call(
        TenantConfig::of(AuthenticationService::currentTenant())
            .technical.topic("notification.unregister"),
        nullptr, kwargs);
  } catch (...) {
  }
}

Future<void> PushService::disableLocalPush() {
  // With both fields empty, handleNewToken finds the next registration due, even with unchanged
  // arguments.
  lastRegistrationSignature.reset();
  lastRegistrationTime.reset();
  for (auto* cancel : {&tokenRefreshCancel, &openedAppCancel, &foregroundCancel}) {
    if (*cancel) {
      // Moved out and emptied before it runs, so a callback that comes back into this method finds
      // nothing left and is not run twice.
      auto run = std::move(*cancel);
      *cancel = nullptr;
      run();
    }
  }
  return Future<void>::ready();
}

// handleNewToken also compares the dumped result with the last one. A value that differs on each
// call, such as a time, would make each registration due.
Json PushService::registrationArguments(const Settings& settings, const std::string& token) {
  Json profiles = Json::array();
  for (const auto& user : settings.pushNotificationUsers()) {
    Json profile = Json::object();
    profile["user"] = user->username ? Json(*user->username) : Json();
    if (user->client && user->client->costCenterId) {
      const std::string& id = *user->client->costCenterId;
      // Only the part before the first slash is sent: "12/34" gives "12". Without a slash find
      // returns npos and substr keeps the whole id.
      profile["costCenterId"] = id.substr(0, id.find('/'));
    }
    if (user->companyData && user->companyData->id)
      profile["companyDataId"] = *user->companyData->id;
    profiles.push_back(std::move(profile));
  }
  Json kwargs = Json::object();
  kwargs["uuid"] = settings.installationUuid ? Json(*settings.installationUuid) : Json();
  kwargs["registrationId"] = token;
  kwargs["registrationType"] = "FCM";
  kwargs["registrationSchemaVersion"] = 3;
  kwargs["profiles"] = std::move(profiles);
  return kwargs;
}

Future<void> PushService::handleNewToken(Gtk::Widget* context, std::shared_ptr<Settings> settings,
                                         std::optional<std::string> token, bool feedback) {
  if (!token || token->empty() || !settings) co_return;
  // With no push-enabled profile there is nobody to register, so nothing is sent.
  if (settings->pushNotificationUsers().empty()) co_return;
  Json kwargs = registrationArguments(*settings, *token);
  std::string signature = kwargs.dump();
  std::int64_t now = Scheduler::current().now();
  // Due when the arguments changed, nothing was sent yet, the clock went back or 30 days have
  // passed. With equal arguments and a last time of 1000, now = 900 is due because the difference
  // is negative, and now = 5000 is not. The tests are ordered so that the time is read only once
  // it is known to be set.
  bool due = signature != lastRegistrationSignature || !lastRegistrationTime ||
             now - *lastRegistrationTime < 0 || now - *lastRegistrationTime >= kResendAfterMs;
  if (!due) co_return;
  // Without a connection the next synchronisation tries again.
  if (!hasConnectedSession(context)) co_return;
  std::exception_ptr failure;
  try {
    co_await registerOnBackend(context, kwargs);
    lastRegistrationSignature = signature;
    lastRegistrationTime = now;
  } catch (...) {
    // The former registration state stays, so the next synchronisation sends again.
    failure = std::current_exception();
  }
  // Without feedback a failure ends here unseen; the next call finds the registration still due.
  if (!context || !feedback) co_return;
  if (failure) {
    showActivationError(context, failure);
  } else if (auto l10n = AppLocalizations::of(*context)) {
    unawaited(UtilService::showInfo(*context, l10n->service_push_info_message_activated()));
  }
}

void PushService::showActivationError(Gtk::Widget* context, std::exception_ptr error) {
  if (!context) return;
  auto l10n = AppLocalizations::of(*context);
  // Without a catalogue no fallback text is passed on.
  UtilService::showWampErrorOrFallback(
      *context, error,
      l10n ? std::optional<std::string>(l10n->service_push_error_message_activate_failed())
           : std::nullopt);
}

Future<void> PushService::registerOnBackend(Gtk::Widget*, Json kwargs) {
  // Copied into a local, so the test and the call use the same user.
  auto user = authenticationService_.currentUser;
  if (!user || !user->session) co_return;
  co_await user->session->call(TenantConfig::of(AuthenticationService::currentTenant())
                                   .technical.topic("notification.register"),
                               nullptr, kwargs);
}

bool PushService::hasConnectedSession(Gtk::Widget*) const {
  auto user = authenticationService_.currentUser;
  return user && user->session && user->session->isConnected();
}

void PushService::addMessageHandling(Gtk::Widget*) {
  // Messages only arrive through a push platform.
  if (!firebaseReady()) return;
}

}  // namespace mensalo

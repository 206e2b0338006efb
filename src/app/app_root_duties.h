#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "mensalo/async/future.h"
#include "src/models/authentication_status.h"

namespace Gtk {
class Widget;
}

namespace mensalo {

class Settings;
class User;
struct ServiceModalData;

// What the root lends its duties. The first six come from the root; the rest default to the
// process-wide services when left empty (tests replace them).
struct AppRootDutiesHooks {
  std::function<std::shared_ptr<Settings>()> settings;  // the root's record (may be null)
  std::function<bool()> autoLoginInProgress;
  std::function<bool()> autoLoginSucceeded;
  std::function<std::optional<std::int64_t>()> autoLoginSucceededAtMs;  // scheduler ms
  // A mounted widget below a ServiceProvider that can show dialogs, or null.
  std::function<Gtk::Widget*()> rootNavigatorContext;
  std::function<std::optional<AuthenticationStatus>()> lastAuthenticationStatus;  // the router's

  // AuthenticationService::currentUser.
  std::function<std::shared_ptr<User>()> currentUser;
  // SettingsService::saveSettings.
  std::function<Future<void>(std::shared_ptr<Settings>)> saveSettings;
  // PushService::setup and a silent PushService::unregister.
  std::function<Future<bool>(Gtk::Widget*, std::shared_ptr<Settings>)> pushSetup;
  std::function<Future<void>(Gtk::Widget*, std::shared_ptr<Settings>)> pushUnregister;
  // ServiceModalService::fetchActiveModal for the build's tenant.
  std::function<Future<std::optional<ServiceModalData>>()> fetchActiveModal;
  // ServiceModalDialog::show.
  std::function<Future<void>(Gtk::Widget&, const ServiceModalData&)> showServiceModal;
  // Runs the work once the next frame has been drawn (about 16 ms on the scheduler).
  std::function<void(std::function<void()>)> afterNextFrame;
};

// The root's two standing duties: keeping the push registration in step with the settings and the
// signed-in profile, and fetching and showing the maintenance notice once per run when no sign-in
// is in progress. Timers run on the Scheduler.
class AppRootDuties {
 public:
  static constexpr std::int64_t kFetchRetryMs = 15000;
  static constexpr std::int64_t kPresentationRetryMs = 300;
  static constexpr std::int64_t kNavigatorPollMs = 50;
  static constexpr int kNavigatorPollTries = 120;
  // A sign-in the automatic sign-in started is taken as running for this long before its first
  // status arrives.
  static constexpr std::int64_t kAutoLoginGraceMs = 8000;

  explicit AppRootDuties(AppRootDutiesHooks hooks);
  ~AppRootDuties();  // cancels timers; safe while futures are pending
  AppRootDuties(const AppRootDuties&) = delete;
  AppRootDuties& operator=(const AppRootDuties&) = delete;

  void schedulePushSync(bool forcePermissionCheck = false);
  void scheduleServiceModalCheck();
  // The settings handler's first two steps: notes the push signature and the hidden-notice
  // signature of the record. Returns whether the push part changed.
  bool takeSettings(const Settings& settings);
  // The root's removal: cancels the notice timers and withdraws push silently.
  void dispose();

  static std::string pushSettingsSignature(const Settings&);
  static std::string pushSyncSignature(const std::optional<std::string>& username, const Settings&);
  static std::string hiddenNoticeSignature(const Settings&);

  // Read access to the once-per-run flags for tests and the root.
  bool serviceModalShown() const;
  bool serviceModalFetchScheduled() const;
  bool serviceModalLoading() const;
  bool serviceModalPresenting() const;
  bool hasPendingServiceModal() const;
  bool pushSyncRunning() const;
  const std::optional<std::string>& lastPushSyncSignature() const;

 private:
  struct Core;
  std::shared_ptr<Core> core_;
};

}  // namespace mensalo

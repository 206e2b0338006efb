/*
 * Carries out two background duties for the user interface root: it brings the push registration
 * in line with the settings and the signed-in user, and it fetches and shows a maintenance notice.
 * The state lives in a shared Core; running coroutines own a reference to it, while timers and
 * frame callbacks hold weak ones, so the outer object may go while a future is pending. Settings
 * changes are detected by comparing signature strings. takeSettings only records them and starts
 * nothing, so the caller has to follow it with schedulePushSync and scheduleServiceModalCheck.
 * Once the gone flag is set, no new work begins.
 */
#include "src/app/app_root_duties.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "mensalo/async/scheduler.h"
#include "src/config/tenant_config.h"
#include "src/models/map_reader.h"
#include "src/models/settings.h"
#include "src/models/user.h"
#include "src/screens/service_modal/service_modal_dialog.h"
#include "src/services/authentication_service.h"
#include "src/services/push_service.h"
#include "src/services/service_modal_service.h"
#include "src/services/settings_service.h"
#include "src/services/startup_deferral.h"

namespace mensalo {

namespace {

constexpr std::int64_t kFrameMs = 16;

// A missing status counts as neither, so callers must judge the absence of a status themselves.
bool signingInOrOut(const std::optional<AuthenticationStatus>& status) {
  return status && (status->loginState == LoginState::progress ||
                    status->loginState == LoginState::loggingOut);
}

// After this the hooks handled here can be called without a test. The others, such as settings and
// rootNavigatorContext, have no default and may stay empty, so their callers check them first.
void fillDefaults(AppRootDutiesHooks& hooks) {
  if (!hooks.currentUser) {
    hooks.currentUser = [] { return AuthenticationService::instance().currentUser; };
  }
  if (!hooks.saveSettings) {
    hooks.saveSettings = [](std::shared_ptr<Settings> settings) {
      return SettingsService::instance().saveSettings(std::move(settings));
    };
  }
  if (!hooks.pushSetup) {
    hooks.pushSetup = [](Gtk::Widget* context, std::shared_ptr<Settings> settings) {
      return PushService::instance().setup(context, std::move(settings));
    };
  }
  if (!hooks.pushUnregister) {
    hooks.pushUnregister = [](Gtk::Widget* context, std::shared_ptr<Settings> settings) {
      return PushService::instance().unregister(context, std::move(settings), false);
    };
  }
  if (!hooks.fetchActiveModal) {
    hooks.fetchActiveModal = [] {
      return ServiceModalService::instance().fetchActiveModal(
          TenantConfig::of(AuthenticationService::currentTenant()));
    };
  }
  if (!hooks.showServiceModal) hooks.showServiceModal = &ServiceModalDialog::show;
  if (!hooks.afterNextFrame) {
    hooks.afterNextFrame = [](std::function<void()> work) {
      // At the start that is after the window's first frame, not before it.
      StartupDeferral::afterFirstFrame([work = std::move(work)]() mutable {
        Scheduler::current().after(kFrameMs, std::move(work));
      });
    };
  }
}

}  // namespace

// Must be owned by a shared_ptr, because its methods hand out shared and weak references to
// themselves. Each static coroutine takes the Core by value, which keeps the flags alive across
// its suspensions.
struct AppRootDuties::Core : std::enable_shared_from_this<Core> {
  explicit Core(AppRootDutiesHooks h) : hooks(std::move(h)) { fillDefaults(hooks); }

  AppRootDutiesHooks hooks;
  // The root is gone: nothing more is started, and resumed work stops at its next step.
  bool gone = false;

  // Works as a latch rather than a progress flag: it stays set after the fetch has finished, so
  // later checks do not fetch again. Only the fetch retry timer or a change of the hidden hashes
  // clears it.
  bool serviceModalFetchScheduled = false;
  bool serviceModalLoading = false;
  // Set just before the dialog opens and not cleared afterwards, which ends the notice duty for
  // the life of this Core.
  bool serviceModalShown = false;
  std::optional<ServiceModalData> pendingServiceModal;
  // Covers both the wait for a usable widget and the time until the dialog's future completes, so
  // that only one coroutine presents at a time.
  bool serviceModalPresenting = false;
  Timer fetchRetryTimer;
  Timer presentationRetryTimer;
  // Starts empty, which equals the signature of a record without hidden hashes, so a first record
  // of that kind is not taken as a change.
  std::string hiddenServiceModalHashesSignature;

  bool pushSyncRunning = false;
  bool pushSyncRerunRequested = false;
  bool pushSyncForcePermissionCheck = false;
  bool pushSettingsSignatureKnown = false;
  std::optional<std::string> pushSettingsSignature;
  // User and settings of the last completed pass. An unforced pass that finds the same value has
  // nothing to do.
  std::optional<std::string> lastPushSyncSignature;

  std::shared_ptr<Settings> settings() const { return hooks.settings ? hooks.settings() : nullptr; }
  Gtk::Widget* navigatorContext() const {
    return hooks.rootNavigatorContext ? hooks.rootNavigatorContext() : nullptr;
  }
  std::shared_ptr<User> currentUser() const { return hooks.currentUser(); }

  // Runs fn on this core after the next frame, unless the root has gone by then.
  void afterNextFrame(std::function<void(Core&)> fn) {
    // The queued callback holds no ownership, so waiting for a frame does not prolong the Core's
    // life.
    std::weak_ptr<Core> weak = weak_from_this();
    hooks.afterNextFrame([weak, fn = std::move(fn)]() {
      auto core = weak.lock();
      if (core && !core->gone) fn(*core);
    });
  }

  // ---- push ----

  void schedulePushSync(bool force) {
    if (gone) return;
    // Noted before the running test, so that a forced request made during a pass is kept and taken
    // up by the next round of the loop.
    if (force) pushSyncForcePermissionCheck = true;
    if (pushSyncRunning) {
      // Several requests during one pass collapse into a single further round.
      pushSyncRerunRequested = true;
      return;
    }
    unawaited(syncPush(shared_from_this()));
  }

  static Future<void> syncPush(std::shared_ptr<Core> core) {
    core->pushSyncRunning = true;
    while (true) {
      // Cleared before the pass, not after it; otherwise a request arriving while the pass is
      // suspended would be wiped out.
      core->pushSyncRerunRequested = false;
      const bool force = std::exchange(core->pushSyncForcePermissionCheck, false);
      bool failed = false;
      try {
        co_await syncPushOnce(core, force);
      } catch (...) {
        // A failing pass ends the loop silently; the next trigger starts it again.
        failed = true;
      }
      if (failed || core->gone || !core->pushSyncRerunRequested) break;
    }
    core->pushSyncRunning = false;
  }

  static Future<void> syncPushOnce(std::shared_ptr<Core> core, bool force) {
    std::shared_ptr<Settings> settings = core->settings();
    if (core->gone || !settings) co_return;
    Gtk::Widget* context = core->navigatorContext();
    if (context == nullptr) {
      core->afterNextFrame([](Core& c) { c.schedulePushSync(false); });
      co_return;
    }
    std::shared_ptr<User> user = core->currentUser();
    if (!user || !user->authenticationStatus ||
        user->authenticationStatus->loginState != LoginState::loggedIn) {
      // Forgetting the signature makes the next sign-in run a full pass, even for the same user
      // with unchanged settings.
      core->lastPushSyncSignature.reset();
      co_return;
    }
    // Copied before the first suspension, so the signature stored at the end names the user this
    // pass began with, even if another one signs in meanwhile.
    const std::optional<std::string> username = user->username;
    if (!force && core->lastPushSyncSignature == pushSyncSignature(username, *settings)) co_return;

    if (settings->initialPushPermissionPromptHandled) {
      if (!settings->pushNotification()) {
        co_await core->hooks.pushUnregister(context, settings);
      } else {
        const bool ready = co_await core->hooks.pushSetup(context, settings);
        // The Core outlives the root here, so every resumption has to check before it touches the
        // settings again.
        if (core->gone) co_return;
        // The choice is read a second time because the shared record may have changed while the
        // setup was running.
        if (!ready && settings->pushNotification()) {
          // Push cannot work here, so no profile keeps a choice that does nothing.
          settings->setPushNotificationForAllUsers(false);
          co_await core->hooks.saveSettings(settings);
        }
      }
    } else {
      // This desktop shows no permission prompt: the first pass only notes that it was handled.
      settings->initialPushPermissionPromptHandled = true;
      co_await core->hooks.saveSettings(settings);
    }
    if (core->gone) co_return;
    // Built from the record as the pass left it, so the pass's own changes are included. A pass
    // that throws does not get here and leaves the earlier signature standing.
    core->lastPushSyncSignature = pushSyncSignature(username, *settings);
  }

  // ---- maintenance notice ----

  bool presentationMustBeDelayed() const {
    if (hooks.autoLoginInProgress && hooks.autoLoginInProgress()) return true;
    // The router and the user record each hold a status, and they need not agree; a sign-in or
    // sign-out reported by either one is enough to wait.
    const std::optional<AuthenticationStatus> routerStatus =
        hooks.lastAuthenticationStatus ? hooks.lastAuthenticationStatus() : std::nullopt;
    if (signingInOrOut(routerStatus)) return true;
    std::shared_ptr<User> user = currentUser();
    const std::optional<AuthenticationStatus> userStatus =
        user ? user->authenticationStatus : std::nullopt;
    if (signingInOrOut(userStatus)) return true;
    // Bridges the gap between a successful automatic sign-in and its first status. With success at
    // 10000 ms, the notice waits at 17999 ms (7999 elapsed) but no longer at 18000 ms. Any status
    // from either source ends this rule at once.
    if (!routerStatus && !userStatus && hooks.autoLoginSucceeded && hooks.autoLoginSucceeded()) {
      const std::optional<std::int64_t> at =
          hooks.autoLoginSucceededAtMs ? hooks.autoLoginSucceededAtMs() : std::nullopt;
      if (at) {
        const std::int64_t elapsed = Scheduler::current().now() - *at;
        if (elapsed >= 0 && elapsed < kAutoLoginGraceMs) return true;
      }
    }
    return false;
  }

  bool isHidden(const std::string& hash) const {
    const std::string wanted = trimmed(hash);
    // A notice with a blank hash cannot be matched and therefore counts as not hidden.
    if (wanted.empty()) return false;
    std::shared_ptr<Settings> record = settings();
    if (!record) return false;
    return std::any_of(record->hiddenServiceModalHashes.begin(),
                       record->hiddenServiceModalHashes.end(),
                       [&](const std::string& entry) { return trimmed(entry) == wanted; });
  }

  void scheduleServiceModalCheck() {
    // Without settings the call leaves no trace, so it has to be repeated once a record is loaded.
    if (gone || !settings() || serviceModalShown) return;
    // A notice already fetched is presented from memory; this branch returns without asking the
    // service again.
    if (pendingServiceModal) {
      if (presentationMustBeDelayed()) {
        schedulePresentationRetry();
      } else if (!serviceModalLoading && !serviceModalPresenting) {
        afterNextFrame(
            [](Core& c) { unawaited(showPendingWhenNavigatorIsReady(c.shared_from_this())); });
      }
      return;
    }
    if (serviceModalFetchScheduled || serviceModalLoading) return;
    serviceModalFetchScheduled = true;
    afterNextFrame([](Core& c) { unawaited(loadAndShowIfNeeded(c.shared_from_this())); });
  }

  static Future<void> loadAndShowIfNeeded(std::shared_ptr<Core> core) {
    if (core->serviceModalLoading || core->serviceModalShown) co_return;
    // Stays set through the presentation as well, since that is awaited below. No path leaves the
    // coroutine between here and the reset at its end.
    core->serviceModalLoading = true;
    core->fetchRetryTimer.cancel();
    try {
      std::optional<ServiceModalData> notice = co_await core->hooks.fetchActiveModal();
      if (!core->gone && !core->serviceModalShown) {
        if (!notice) {
          // No active notice is treated like a failed fetch: the service is asked again after 15
          // seconds, until a notice turns up.
          core->scheduleFetchRetry();
        } else if (!core->isHidden(notice->hash)) {
          // A hidden notice stays quiet until the hidden hashes change.
          core->pendingServiceModal = std::move(notice);
          co_await showPendingWhenNavigatorIsReady(core);
        }
      }
    } catch (...) {
      core->scheduleFetchRetry();
    }
    core->serviceModalLoading = false;
  }

  static Future<void> showPendingWhenNavigatorIsReady(std::shared_ptr<Core> core) {
    // Reached from a finished fetch and from a frame callback, so everything the callers tested is
    // tested again.
    if (core->gone || !core->pendingServiceModal || core->serviceModalShown ||
        core->serviceModalPresenting) {
      co_return;
    }
    if (core->presentationMustBeDelayed()) {
      core->schedulePresentationRetry();
      co_return;
    }
    core->serviceModalPresenting = true;
    core->presentationRetryTimer.cancel();
    // 120 tries 50 ms apart wait about 6 seconds for a widget. After that the presentation retry
    // starts a new round 300 ms later.
    for (int attempt = 0; attempt < kNavigatorPollTries && !core->gone; ++attempt) {
      // Changed hidden hashes drop the notice while the loop waits; a new fetch brings it again.
      if (!core->pendingServiceModal || core->serviceModalShown) {
        core->serviceModalPresenting = false;
        co_return;
      }
      // A sign-in may have begun during the last pause, so the test is repeated on every round.
      if (core->presentationMustBeDelayed()) {
        core->schedulePresentationRetry();
        core->serviceModalPresenting = false;
        co_return;
      }
      if (Gtk::Widget* context = core->navigatorContext()) {
        // Set before the dialog is awaited, so that checks and retries arriving while it is open
        // do nothing.
        core->serviceModalShown = true;
        // Moved into the coroutine's own frame because the hook takes the notice by reference and
        // the pending slot is emptied before the call.
        ServiceModalData notice = std::move(*core->pendingServiceModal);
        core->pendingServiceModal.reset();
        try {
          co_await core->hooks.showServiceModal(*context, notice);
        } catch (...) {
          // The notice counts as shown for this run either way.
        }
        core->serviceModalPresenting = false;
        co_return;
      }
      co_await delay(kNavigatorPollMs);
    }
    core->schedulePresentationRetry();
    core->serviceModalPresenting = false;
  }

  // One-shot retries, never doubled; a fetch retry also lets the next check fetch again.
  void scheduleRetry(Timer& timer, std::int64_t ms, bool refetch) {
    // An active timer keeps its first deadline; restarting it on each check could push the retry
    // ahead endlessly.
    if (serviceModalShown || gone || timer.isActive()) return;
    std::weak_ptr<Core> weak = weak_from_this();
    timer.start(ms, [weak, refetch]() {
      auto core = weak.lock();
      if (!core || core->gone || core->serviceModalShown) return;
      // Without this the check would stop at the latch and never reach the service. A presentation
      // retry leaves the latch alone, as it works with the notice already held.
      if (refetch) core->serviceModalFetchScheduled = false;
      core->scheduleServiceModalCheck();
    });
  }
  void scheduleFetchRetry() { scheduleRetry(fetchRetryTimer, kFetchRetryMs, true); }
  void schedulePresentationRetry() {
    scheduleRetry(presentationRetryTimer, kPresentationRetryMs, false);
  }

  // Can run twice, from dispose and then from the destructor. It does not cancel suspended
  // coroutines; they see the flag when they resume.
  void end() {
    gone = true;
    fetchRetryTimer.cancel();
    presentationRetryTimer.cancel();
  }
};

AppRootDuties::AppRootDuties(AppRootDutiesHooks hooks)
    : core_(std::make_shared<Core>(std::move(hooks))) {}

// Only stops the work. Withdrawing the push registration is left to dispose, which needs the
// root's hooks to still answer.
AppRootDuties::~AppRootDuties() {
  core_->end();
}

void AppRootDuties::schedulePushSync(bool forcePermissionCheck) {
  core_->schedulePushSync(forcePermissionCheck);
}

void AppRootDuties::scheduleServiceModalCheck() {
  core_->scheduleServiceModalCheck();
}

bool AppRootDuties::takeSettings(const Settings& settings) {
  Core& core = *core_;
  if (core.gone) return false;
  const std::string pushSignature = pushSettingsSignature(settings);
  // The first record always counts as changed, as there is nothing to compare it with.
  const bool pushChanged =
      !core.pushSettingsSignatureKnown || core.pushSettingsSignature != pushSignature;
  core.pushSettingsSignatureKnown = true;
  core.pushSettingsSignature = pushSignature;

  const std::string hiddenSignature = hiddenNoticeSignature(settings);
  if (hiddenSignature != core.hiddenServiceModalHashesSignature) {
    core.hiddenServiceModalHashesSignature = hiddenSignature;
    if (!core.serviceModalShown) {
      // A notice the user hid before may count again: the next check fetches anew.
      core.serviceModalFetchScheduled = false;
      core.pendingServiceModal.reset();
    }
  }
  return pushChanged;
}

void AppRootDuties::dispose() {
  Core& core = *core_;
  if (core.gone) return;
  core.fetchRetryTimer.cancel();
  core.presentationRetryTimer.cancel();
  // Both hooks are asked before the Core is ended, so the root must still be able to answer them.
  // Without a record or a widget the withdrawal is skipped.
  std::shared_ptr<Settings> settings = core.settings();
  Gtk::Widget* context = core.navigatorContext();
  if (settings && context != nullptr) {
    try {
      unawaited(core.hooks.pushUnregister(context, settings));
    } catch (...) {
      // Withdrawing push on the way out is best effort.
    }
  }
  core.end();
}

// Joins installation, push flag, prompt flag and users in a fixed order. Installation u1 with the
// prompt handled and the users a (cost center 7) and b (none) gives "u1;true;true;a:7|b:". The
// users keep the order the settings return, so a different order counts as a change.
std::string AppRootDuties::pushSettingsSignature(const Settings& settings) {
  const auto users = settings.pushNotificationUsers();
  std::string signature = settings.installationUuid.value_or("");
  signature += ";";
  signature += users.empty() ? "false" : "true";
  signature += ";";
  signature += settings.initialPushPermissionPromptHandled ? "true" : "false";
  signature += ";";
  bool first = true;
  for (const auto& user : users) {
    if (!first) signature += "|";
    first = false;
    signature += user->username.value_or("");
    signature += ":";
    if (user->client && user->client->costCenterId) signature += *user->client->costCenterId;
  }
  return signature;
}

// Puts the current user in front, so that switching users alone triggers a pass:
// "a;u1;true;true;a:7|b:" becomes "b;u1;true;true;a:7|b:".
std::string AppRootDuties::pushSyncSignature(const std::optional<std::string>& username,
                                             const Settings& settings) {
  return username.value_or("") + ";" + pushSettingsSignature(settings);
}

// The set sorts the hashes and drops duplicates, so " b", "a" and "b " give "a|b". Reordering or
// repeating entries therefore causes no new fetch.
std::string AppRootDuties::hiddenNoticeSignature(const Settings& settings) {
  std::set<std::string> hashes;
  for (const std::string& entry : settings.hiddenServiceModalHashes) {
    std::string hash = trimmed(entry);
    if (!hash.empty()) hashes.insert(std::move(hash));
  }
  std::string signature;
  for (const std::string& hash : hashes) {
    if (!signature.empty()) signature += "|";
    signature += hash;
  }
  return signature;
}

bool AppRootDuties::serviceModalShown() const {
  return core_->serviceModalShown;
}
bool AppRootDuties::serviceModalFetchScheduled() const {
  return core_->serviceModalFetchScheduled;
}
bool AppRootDuties::serviceModalLoading() const {
  return core_->serviceModalLoading;
}
bool AppRootDuties::serviceModalPresenting() const {
  return core_->serviceModalPresenting;
}
// Turns false as soon as the dialog is about to open, because the notice is moved out first.
bool AppRootDuties::hasPendingServiceModal() const {
  return core_->pendingServiceModal.has_value();
}
bool AppRootDuties::pushSyncRunning() const {
  return core_->pushSyncRunning;
}
// The reference points into the Core and its value changes with later passes; copy it to keep it.
const std::optional<std::string>& AppRootDuties::lastPushSyncSignature() const {
  return core_->lastPushSyncSignature;
}

}  // namespace mensalo

/*
 * Drives `AppRootDuties` through hooks that record each call and give prepared answers, to check
 * when the root fetches and shows a notice and when it sets up or withdraws push. A test changes
 * the fields of a `Root`, triggers the duties, advances the virtual clock and compares counters.
 * The hooks read those fields at call time, so a change in the middle of a test takes effect at
 * the next call. Waits of many seconds pass only on the virtual clock.
 */
#include <gmock/gmock.h>
#include <gtkmm/label.h>

#include <memory>
#include <stdexcept>

#include "mensalo/async/virtual_clock.h"
#include "src/app/app_root_duties.h"
#include "src/models/settings.h"
#include "src/models/user.h"
#include "src/services/service_modal_service.h"
#include "tests/support/widget_tester.h"

namespace mensalo {
namespace {

using test::WidgetTester;

// Without a cost center the profile has no client at all, which the signature tests expect to see
// as an empty part after the colon, as in "10002:".
std::shared_ptr<User> profile(const std::string& name, std::optional<std::string> costCenter = {}) {
  auto user = std::make_shared<User>(UserArgs{.username = name});
  if (costCenter) {
    Client client;
    client.costCenterId = costCenter;
    user->client = client;
  }
  return user;
}

// The hash comes from the same function the service offers, so a test can hide this notice by
// putting `notice().hash` into the settings.
ServiceModalData notice(const std::string& html = "<p>Wartung</p>") {
  return ServiceModalData{html, ServiceModalService::fnv1aHash(html), std::string("Wartung")};
}

// The root as the duties see it, with every service replaced by a recording fake. Time runs on
// the virtual clock; the context is a real widget that no test shows.
struct GtkReady {
  // A base class, because bases are built before members: GTK must be initialised before `Root`
  // constructs its label.
  GtkReady() { WidgetTester::initGtk(); }
};

// The hooks capture `this`, so a `Root` has to stay where it was built. The settings and the user
// are shared objects, which tests change in place to imitate an edit made elsewhere in the
// program.
struct Root : GtkReady {
  VirtualClock clock;
  Gtk::Label navigator{"navigator"};
  std::shared_ptr<Settings> settings = std::make_shared<Settings>(std::string("install-1"));
  bool settingsLoaded = true;
  bool navigatorReady = true;
  bool autoLoginInProgress = false;
  bool autoLoginSucceeded = false;
  // In the virtual clock's milliseconds, as `clock.now()` gives them.
  std::optional<std::int64_t> autoLoginSucceededAtMs;
  std::optional<AuthenticationStatus> routerStatus;
  std::shared_ptr<User> user;

  // Notice file: each fetch takes the next answer (the last one repeats); an absent answer is
  // "no notice", a "throw" answer fails.
  struct Answer {
    std::optional<ServiceModalData> data;
    bool fails = false;
  };
  // Must not be empty: the fetch hook takes the size minus one as its last index.
  std::vector<Answer> answers{{notice()}};
  int fetches = 0;
  std::vector<ServiceModalData> shown;
  std::vector<Gtk::Widget*> shownIn;
  // The dialog stays open until the test closes it.
  std::vector<Promise<void>> openDialogs;

  int setups = 0;
  int unregisters = 0;
  int saves = 0;
  bool setupAnswer = false;
  bool setupFails = false;
  // The promise behind the latest held setup; empty until a setup has run with `holdSetup` on. A
  // further held setup replaces it.
  std::optional<Promise<bool>> heldSetup;
  bool holdSetup = false;

  std::unique_ptr<AppRootDuties> duties;

  Root() {
    AppRootDutiesHooks hooks;
    // Null stands for a root whose settings have not been loaded yet.
    hooks.settings = [this] { return settingsLoaded ? settings : nullptr; };
    hooks.autoLoginInProgress = [this] { return autoLoginInProgress; };
    hooks.autoLoginSucceeded = [this] { return autoLoginSucceeded; };
    hooks.autoLoginSucceededAtMs = [this] { return autoLoginSucceededAtMs; };
    hooks.rootNavigatorContext = [this]() -> Gtk::Widget* {
      return navigatorReady ? &navigator : nullptr;
    };
    hooks.lastAuthenticationStatus = [this] { return routerStatus; };
    hooks.currentUser = [this] { return user; };
    hooks.saveSettings = [this](std::shared_ptr<Settings>) {
      ++saves;
      return Future<void>::ready();
    };
    hooks.pushSetup = [this](Gtk::Widget*, std::shared_ptr<Settings>) {
      // Counted before the outcome is chosen, so failed and held setups count too. A failure takes
      // precedence over holding.
      ++setups;
      if (setupFails) return Future<bool>::failedWith(std::runtime_error("push platform"));
      if (holdSetup) {
        heldSetup.emplace();
        return heldSetup->future();
      }
      return Future<bool>::ready(setupAnswer);
    };
    hooks.pushUnregister = [this](Gtk::Widget*, std::shared_ptr<Settings>) {
      ++unregisters;
      return Future<void>::ready();
    };
    hooks.fetchActiveModal = [this] {
      // Picks the answer by the number of earlier fetches: with three answers, fetches 0, 1 and 2
      // take their own and every later one takes index 2.
      const Answer& a = answers[std::min<std::size_t>(fetches, answers.size() - 1)];
      ++fetches;
      if (a.fails) {
        return Future<std::optional<ServiceModalData>>::failedWith(std::runtime_error("offline"));
      }
      return Future<std::optional<ServiceModalData>>::ready(a.data);
    };
    hooks.showServiceModal = [this](Gtk::Widget& context, const ServiceModalData& data) {
      shown.push_back(data);
      shownIn.push_back(&context);
      // The returned future completes only when a test sets the value of this promise, which is
      // how a dialog is closed here.
      openDialogs.emplace_back();
      return openDialogs.back().future();
    };
    duties = std::make_unique<AppRootDuties>(std::move(hooks));
  }
  ~Root() {
    // The duties go first, while the fields their hooks use are still alive; the clock then moves
    // once more so that work falling due can run before the fakes are gone.
    duties.reset();
    clock.advance(1);
  }

  // The same user object goes to the current-user hook and into the settings, so a later status
  // change is seen through both. The prompt flag stays unset, which makes the next push pass a
  // first pass.
  void signedIn(const std::string& name = "10001") {
    user = profile(name);
    user->authenticationStatus = AuthenticationStatus(LoginState::loggedIn);
    settings->users.push_back(user);
  }
  // Signed in, past the first pass, with push on or off for the profile.
  void signedInWithPushChoice(bool enabled) {
    // Setting the prompt flag beforehand keeps the pass from being the first one, which only notes
    // the prompt and saves.
    signedIn();
    settings->initialPushPermissionPromptHandled = true;
    settings->setPushNotificationForUser(*user, enabled);
  }
  // The root's settings handler: the signature steps, then the two schedules.
  void settingsChanged() {
    // A push pass is scheduled only if the push part of the record changed, while the notice check
    // is scheduled on every change.
    if (duties->takeSettings(*settings)) duties->schedulePushSync();
    duties->scheduleServiceModalCheck();
  }
  void advance(std::int64_t ms) { clock.advance(ms); }
};

TEST(AppRootDutiesSignatures, DescribeThePushPartAndTheHiddenNotices) {
  Settings settings(std::string("uuid-1"));
  EXPECT_EQ(AppRootDuties::pushSettingsSignature(settings), "uuid-1;false;false;");
  EXPECT_EQ(AppRootDuties::pushSettingsSignature(Settings()), ";false;false;");

  // Push is turned on for the first two profiles below, so the third is missing from the signature
  // although it has a cost center.
  settings.users = {profile("10001", "12/34"), profile("10002"), profile("10003", "7")};
  settings.setPushNotificationForUser(*settings.users[0], true);
  settings.setPushNotificationForUser(*settings.users[1], true);
  settings.initialPushPermissionPromptHandled = true;
  EXPECT_EQ(AppRootDuties::pushSettingsSignature(settings), "uuid-1;true;true;10001:12/34|10002:");
  // The sync signature is the settings signature with the profile's name in front; no profile
  // leaves that place empty but keeps the semicolon.
  EXPECT_EQ(AppRootDuties::pushSyncSignature(std::string("10002"), settings),
            "10002;uuid-1;true;true;10001:12/34|10002:");
  EXPECT_EQ(AppRootDuties::pushSyncSignature(std::nullopt, settings),
            ";uuid-1;true;true;10001:12/34|10002:");

  struct Case {
    std::vector<std::string> hashes;
    const char* signature;
  };
  // Hashes are trimmed, blanks and duplicates dropped and the rest sorted, so a reordered or
  // untidy list does not count as a change. In the third case four entries shrink to two.
  const Case cases[] = {
      {{}, ""},
      {{"  ", ""}, ""},
      {{"ffff0000", " 0000aaaa ", "ffff0000", ""}, "0000aaaa|ffff0000"},
      {{"b", "a"}, "a|b"},
  };
  for (const Case& c : cases) {
    Settings s;
    s.hiddenServiceModalHashes = c.hashes;
    EXPECT_EQ(AppRootDuties::hiddenNoticeSignature(s), c.signature);
  }
}

// `takeSettings` compares with the record it took last and remembers the new one, so the same
// change is reported once. The theme and the hidden notices are outside the push part; a cost
// center of a profile with push on is inside it.
TEST(AppRootDutiesSignatures, PushPartCountsAsChangedOnlyWhenItReallyChanged) {
  Root root;
  root.settings->users = {profile("10001", "12/34")};
  root.settings->setPushNotificationForUser(*root.settings->users[0], true);
  EXPECT_TRUE(root.duties->takeSettings(*root.settings));  // first record
  root.settings->themeMode = "dark";
  EXPECT_FALSE(root.duties->takeSettings(*root.settings));
  root.settings->hiddenServiceModalHashes = {"1a47e90b"};
  EXPECT_FALSE(root.duties->takeSettings(*root.settings));
  root.settings->users[0]->client->costCenterId = "56/78";
  EXPECT_TRUE(root.duties->takeSettings(*root.settings));
  EXPECT_FALSE(root.duties->takeSettings(*root.settings));
}

TEST(AppRootDutiesNotice, IsFetchedAndShownOnceInTheNavigator) {
  Root root;
  root.settingsChanged();
  // Scheduling alone does nothing yet; the duties' work runs as the clock advances, and 20 ms are
  // enough here for fetch and dialog.
  root.advance(20);
  ASSERT_EQ(root.shown.size(), 1u);
  EXPECT_EQ(root.shown[0], notice());
  EXPECT_EQ(root.shownIn[0], &root.navigator);
  EXPECT_TRUE(root.duties->serviceModalShown());
  EXPECT_FALSE(root.duties->hasPendingServiceModal());

  // Later checks, a changed file and changed hidden hashes fetch and show nothing more.
  root.answers = {{notice("<p>Neue Wartung</p>")}};
  root.settings->hiddenServiceModalHashes = {"0000aaaa"};
  root.settingsChanged();
  // Closes the dialog, which must not make room for a second one.
  root.openDialogs[0].setValue();
  for (int i = 0; i < 5; ++i) {
    root.duties->scheduleServiceModalCheck();
    // Longer than the 15 second retry interval, so a retry left running would show up as a second
    // fetch.
    root.advance(20000);
  }
  EXPECT_EQ(root.fetches, 1);
  EXPECT_EQ(root.shown.size(), 1u);
}

TEST(AppRootDutiesNotice, NothingHappensWithoutSettings) {
  Root root;
  root.settingsLoaded = false;
  root.duties->scheduleServiceModalCheck();
  // Four retry intervals, to show that no timer was started either.
  root.advance(60000);
  EXPECT_EQ(root.fetches, 0);
}

TEST(AppRootDutiesNotice, EmptyOrFailedFetchIsRetriedEvery15Seconds) {
  Root root;
  // No notice, then a failure, then a notice: both of the first two lead to a retry, and the third
  // ends the retries.
  root.answers = {{std::nullopt}, {std::nullopt, true}, {notice()}};
  root.settingsChanged();
  root.advance(20);
  EXPECT_EQ(root.fetches, 1);
  // Checks in between do not fetch early.
  for (int i = 0; i < 10; ++i) {
    // Ten checks a second apart bring the clock to 10.02 s; if a check could bypass the interval,
    // the count would already be higher.
    root.duties->scheduleServiceModalCheck();
    root.advance(1000);
  }
  EXPECT_EQ(root.fetches, 1);
  root.advance(4900);  // 14.92 s after the first fetch
  EXPECT_EQ(root.fetches, 1);
  // The clock goes from 14.92 s to 15.12 s, across the end of the interval.
  root.advance(200);
  EXPECT_EQ(root.fetches, 2);  // fails
  root.advance(14900);
  EXPECT_EQ(root.fetches, 2);
  root.advance(200);
  EXPECT_EQ(root.fetches, 3);
  EXPECT_EQ(root.shown.size(), 1u);
  root.advance(60000);
  EXPECT_EQ(root.fetches, 3);
}

TEST(AppRootDutiesNotice, HiddenNoticeStaysQuietUntilTheHiddenHashesChange) {
  Root root;
  // The blanks around the hash show that the comparison trims the stored value.
  root.settings->hiddenServiceModalHashes = {" " + notice().hash + " "};
  root.settingsChanged();
  root.advance(20);
  EXPECT_EQ(root.fetches, 1);
  // A hidden notice differs from an absent one: it is not asked for again every 15 seconds, and an
  // extra check does not fetch either.
  root.advance(60000);
  root.duties->scheduleServiceModalCheck();
  root.advance(20);
  EXPECT_EQ(root.fetches, 1);
  EXPECT_TRUE(root.shown.empty());

  // The settings screen clears the hidden notices.
  root.settings->hiddenServiceModalHashes.clear();
  // The emptied list has a new hidden-notice signature, and that change is what permits another
  // fetch.
  root.settingsChanged();
  root.advance(20);
  EXPECT_EQ(root.fetches, 2);
  EXPECT_EQ(root.shown.size(), 1u);
}

// One reason to hold a notice back: `hold` brings it about and `release` ends it. Both receive the
// `Root`, because the cases are created before any test has built one.
struct DelayCase {
  const char* name;
  std::function<void(Root&)> hold;
  std::function<void(Root&)> release;
};

// GoogleTest finds this by its name and prints the case's name instead of the bytes of the struct.
void PrintTo(const DelayCase& c, std::ostream* os) {
  *os << c.name;
}

class AppRootDutiesDelay : public ::testing::TestWithParam<DelayCase> {};

// The fetch does not wait for the sign-in, only the dialog does. The notice then stays pending: 20
// seconds pass without a second fetch, although an empty answer would have been retried by then.
TEST_P(AppRootDutiesDelay, NoticeWaitsForTheSignInAndFollowsWithin300Ms) {
  const DelayCase& c = GetParam();
  Root root;
  c.hold(root);
  root.settingsChanged();
  root.advance(20000);
  EXPECT_EQ(root.fetches, 1);
  EXPECT_TRUE(root.shown.empty());
  EXPECT_TRUE(root.duties->hasPendingServiceModal());
  c.release(root);
  // One 300 ms step of the repeated check, plus 40 ms for the work that follows it.
  root.advance(300 + 40);
  EXPECT_EQ(root.shown.size(), 1u);
  root.advance(20000);
  EXPECT_EQ(root.fetches, 1);
  EXPECT_EQ(root.shown.size(), 1u);
}

// The cases cover three separate sources: the automatic sign-in flag, the status last seen by the
// router and the status of the profile itself. Each changes just one of them, so a source that is
// no longer consulted fails under its own name.
INSTANTIATE_TEST_SUITE_P(
    All, AppRootDutiesDelay,
    ::testing::Values(
        DelayCase{"automatic_sign_in_running", [](Root& r) { r.autoLoginInProgress = true; },
                  [](Root& r) { r.autoLoginInProgress = false; }},
        DelayCase{"router_sees_progress",
                  [](Root& r) { r.routerStatus = AuthenticationStatus(LoginState::progress); },
                  [](Root& r) { r.routerStatus = AuthenticationStatus(LoginState::loggedIn); }},
        DelayCase{"router_sees_sign_out",
                  [](Root& r) { r.routerStatus = AuthenticationStatus(LoginState::loggingOut); },
                  [](Root& r) { r.routerStatus = AuthenticationStatus(LoginState::loggedOut); }},
        DelayCase{"profile_signing_in",
                  [](Root& r) {
                    // The router status stays empty here, so the profile's own status alone must
                    // hold the notice.
                    r.user = profile("10001");
                    r.user->authenticationStatus =
                        AuthenticationStatus(LoginState::progress, nullptr, 0.4);
                  },
                  [](Root& r) {
                    r.user->authenticationStatus = AuthenticationStatus(LoginState::loggedIn);
                  }},
        DelayCase{"profile_signing_out",
                  [](Root& r) {
                    r.user = profile("10001");
                    r.user->authenticationStatus = AuthenticationStatus(LoginState::loggingOut);
                  },
                  [](Root& r) { r.user.reset(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A successful automatic sign-in may not have produced a status yet, so the notice waits up to
// eight seconds for one. At 7.5 s nothing is shown; 8.4 s leaves room for the next 300 ms check
// after the grace ends.
TEST(AppRootDutiesNotice,
     AStartedAutomaticSignInHoldsTheNoticeForEightSecondsBeforeItsFirstStatus) {
  Root root;
  root.autoLoginSucceeded = true;
  root.autoLoginSucceededAtMs = root.clock.now();
  root.settingsChanged();
  root.advance(7500);
  EXPECT_TRUE(root.shown.empty());
  root.advance(900);
  EXPECT_EQ(root.shown.size(), 1u);

  // Once a status exists, the grace no longer applies.
  Root other;
  other.autoLoginSucceeded = true;
  other.autoLoginSucceededAtMs = other.clock.now();
  other.routerStatus = AuthenticationStatus(LoginState::loggedIn);
  other.settingsChanged();
  other.advance(20);
  EXPECT_EQ(other.shown.size(), 1u);
}

// The notice is fetched at once, but showing it needs a widget from the navigator hook, for which
// the duties poll.
TEST(AppRootDutiesNotice, WaitsForTheNavigatorIn50MsStepsAndRetriesAfterSixSeconds) {
  Root root;
  root.navigatorReady = false;
  root.settingsChanged();
  root.advance(1000);
  EXPECT_TRUE(root.duties->serviceModalPresenting());
  root.navigatorReady = true;
  root.advance(50);
  EXPECT_EQ(root.shown.size(), 1u);

  // Without a navigator for the whole 120 tries, the loop gives up and tries again 300 ms later.
  Root late;
  late.navigatorReady = false;
  late.settingsChanged();
  // 120 tries of 50 ms take 6 s. At 6.2 s the loop has ended and the retry 300 ms later is not yet
  // due, so the notice is pending but not being presented.
  late.advance(6200);
  EXPECT_FALSE(late.duties->serviceModalPresenting());
  EXPECT_TRUE(late.duties->hasPendingServiceModal());
  late.navigatorReady = true;
  late.advance(400);
  EXPECT_EQ(late.shown.size(), 1u);
  // Giving up kept the notice, so the retry shows it without another fetch.
  EXPECT_EQ(late.fetches, 1);
}

TEST(AppRootDutiesNotice, HiddenHashesChangingWhileWaitingForTheNavigatorDropTheNotice) {
  Root root;
  root.navigatorReady = false;
  root.settingsChanged();
  root.advance(200);
  ASSERT_TRUE(root.duties->serviceModalPresenting());
  // Not the hash of the waiting notice, which is shown after the second fetch below: any change of
  // the hidden list drops what was fetched before it.
  root.settings->hiddenServiceModalHashes = {"0000aaaa"};
  root.settingsChanged();  // drops the waiting notice
  root.advance(100);
  EXPECT_FALSE(root.duties->serviceModalPresenting());
  EXPECT_TRUE(root.shown.empty());
  root.navigatorReady = true;
  root.duties->scheduleServiceModalCheck();  // the root's next build fetches anew
  root.advance(100);
  EXPECT_EQ(root.fetches, 2);
  EXPECT_EQ(root.shown.size(), 1u);
}

// Uses duties of its own, since the fetch hook of `Root` answers at once and this test needs an
// answer that arrives after the duties are destroyed.
TEST(AppRootDutiesNotice, GoneRootShowsNothingWhenTheFetchArrivesLate) {
  Root root;
  Promise<std::optional<ServiceModalData>> slow;
  AppRootDutiesHooks hooks;
  int shown = 0;
  hooks.settings = [&] { return root.settings; };
  hooks.rootNavigatorContext = [&]() -> Gtk::Widget* { return &root.navigator; };
  hooks.currentUser = [] { return std::shared_ptr<User>(); };
  hooks.fetchActiveModal = [&] { return slow.future(); };
  hooks.showServiceModal = [&](Gtk::Widget&, const ServiceModalData&) {
    ++shown;
    return Future<void>::ready();
  };
  hooks.pushUnregister = [](Gtk::Widget*, std::shared_ptr<Settings>) {
    return Future<void>::ready();
  };
  auto duties = std::make_unique<AppRootDuties>(std::move(hooks));
  duties->scheduleServiceModalCheck();
  root.advance(20);
  // Destroyed while the fetch is open; the answer set next must find nothing to act on, even after
  // 20 more seconds.
  duties.reset();
  slow.setValue(notice());
  root.advance(20000);
  EXPECT_EQ(shown, 0);
}

// The first pass of a signed-in profile sets the prompt flag and saves once, without setting up or
// withdrawing push. The signature it keeps already includes the new flag, which is why the pass
// caused by its own save has nothing left to do.
TEST(AppRootDutiesPush, FirstPassNotesThePromptAndLaterSavesWithTheSamePushPartDoNothing) {
  Root root;
  root.signedIn();
  root.settingsChanged();
  root.advance(20);
  EXPECT_TRUE(root.settings->initialPushPermissionPromptHandled);
  EXPECT_EQ(root.saves, 1);
  EXPECT_EQ(root.duties->lastPushSyncSignature(),
            AppRootDuties::pushSyncSignature(std::string("10001"), *root.settings));
  // The save comes back as a changed record; its pass finds the signature it noted and ends.
  root.settingsChanged();
  root.advance(20);
  root.settings->themeMode = "dark";
  root.settingsChanged();
  root.settingsChanged();
  root.advance(20);
  EXPECT_EQ(root.saves, 1);
  EXPECT_EQ(root.unregisters, 0);
  EXPECT_EQ(root.setups, 0);
}

// A push choice and the platform's answer, followed by the calls and saves one pass should make
// and the choice left in the settings.
struct PassCase {
  const char* name;
  bool pushEnabled;
  // What the setup hook reports; without effect where no setup is expected.
  bool setupAnswer;
  int setups;
  int unregisters;
  int saves;
  bool pushEnabledAfter;
};

void PrintTo(const PassCase& c, std::ostream* os) {
  *os << c.name;
}

class AppRootDutiesPass : public ::testing::TestWithParam<PassCase> {};

TEST_P(AppRootDutiesPass, FollowsThePushChoice) {
  const PassCase& c = GetParam();
  Root root;
  root.signedInWithPushChoice(c.pushEnabled);
  root.setupAnswer = c.setupAnswer;
  root.duties->schedulePushSync();
  root.advance(20);
  EXPECT_EQ(root.setups, c.setups);
  EXPECT_EQ(root.unregisters, c.unregisters);
  EXPECT_EQ(root.saves, c.saves);
  EXPECT_EQ(root.settings->pushNotification(), c.pushEnabledAfter);
  // Compared with the settings as they are after the pass: when the pass switches push off, the
  // kept signature must describe the switched-off state, or its own save would start another pass.
  EXPECT_EQ(root.duties->lastPushSyncSignature(),
            AppRootDuties::pushSyncSignature(std::string("10001"), *root.settings));
  EXPECT_FALSE(root.duties->pushSyncRunning());
}

// Push off leads to withdrawal without a save, push on to a setup. Only a setup that answers false
// changes the settings and so needs a save.
INSTANTIATE_TEST_SUITE_P(
    All, AppRootDutiesPass,
    ::testing::Values(PassCase{"no_push_profile_unregisters", false, false, 0, 1, 0, false},
                      PassCase{"ready_push_registers", true, true, 1, 0, 0, true},
                      // This desktop: push is never ready, so the choice is switched off.
                      PassCase{"push_not_ready_switches_off", true, false, 1, 0, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The second request finds the signature kept by the first pass and ends before the setup; a
// forced one runs although nothing changed.
TEST(AppRootDutiesPush, SameSignatureSkipsUnlessForced) {
  Root root;
  root.signedInWithPushChoice(true);
  root.setupAnswer = true;
  root.duties->schedulePushSync();
  root.advance(20);
  root.duties->schedulePushSync();
  root.advance(20);
  EXPECT_EQ(root.setups, 1);
  root.duties->schedulePushSync(true);  // back in the foreground
  root.advance(20);
  EXPECT_EQ(root.setups, 2);
}

// A setup that has not answered keeps the pass running, so requests made meanwhile are gathered
// instead of starting passes side by side.
TEST(AppRootDutiesPush, RequestsDuringARunBecomeOneMorePass) {
  Root root;
  root.signedInWithPushChoice(true);
  root.holdSetup = true;
  root.duties->schedulePushSync();
  root.advance(20);
  // Stops the test here if no setup ran, because `heldSetup` would be empty when its value is set
  // below.
  ASSERT_EQ(root.setups, 1);
  EXPECT_TRUE(root.duties->pushSyncRunning());
  root.duties->schedulePushSync(true);
  root.duties->schedulePushSync(true);
  // An unforced request after the forced ones must not cancel the force: with the signature
  // unchanged, an unforced rerun would be skipped.
  root.duties->schedulePushSync();
  root.advance(20);
  EXPECT_EQ(root.setups, 1);
  // Turned off before the held setup is answered, otherwise the rerun would wait on a new promise
  // and never finish.
  root.holdSetup = false;
  root.setupAnswer = true;
  root.heldSetup->setValue(true);
  root.advance(20);
  EXPECT_EQ(root.setups, 2);  // one forced rerun for the three requests
  EXPECT_FALSE(root.duties->pushSyncRunning());
}

// The save count shows whether a pass ran, since the prompt flag is unset and a first pass saves
// exactly once.
TEST(AppRootDutiesPush, NoPassWithoutASignedInProfileAndNoneBeforeTheNavigatorIsMounted) {
  Root root;
  root.duties->schedulePushSync();
  root.advance(20);
  EXPECT_EQ(root.saves, 0);
  EXPECT_FALSE(root.duties->lastPushSyncSignature());

  root.signedIn();
  root.navigatorReady = false;
  root.duties->schedulePushSync();
  // The requested pass keeps waiting for the navigator and runs once it is there, without a new
  // request.
  root.advance(500);
  EXPECT_EQ(root.saves, 0);
  root.navigatorReady = true;
  root.advance(20);
  EXPECT_EQ(root.saves, 1);

  // Signing out forgets the signature, so the next sign-in synchronises again.
  root.user->authenticationStatus = AuthenticationStatus(LoginState::loggedOut);
  root.duties->schedulePushSync();
  root.advance(20);
  EXPECT_FALSE(root.duties->lastPushSyncSignature());
}

// A failed pass keeps no signature. That lets the next unforced request run the setup again
// instead of taking the state as already synchronised.
TEST(AppRootDutiesPush, AFailingPassEndsTheLoopAndTheNextTriggerRunsAgain) {
  Root root;
  root.signedInWithPushChoice(true);
  root.setupFails = true;
  root.duties->schedulePushSync();
  root.advance(20);
  EXPECT_EQ(root.setups, 1);
  EXPECT_FALSE(root.duties->pushSyncRunning());
  EXPECT_FALSE(root.duties->lastPushSyncSignature());
  root.setupFails = false;
  root.setupAnswer = true;
  root.duties->schedulePushSync();
  root.advance(20);
  EXPECT_EQ(root.setups, 2);
  EXPECT_TRUE(root.duties->lastPushSyncSignature());
}

TEST(AppRootDutiesPush, DisposeWithdrawsPushAndCancelsTheNoticeTimers) {
  Root root;
  // An empty answer leaves a retry timer waiting, which `dispose` has to cancel.
  root.answers = {{std::nullopt}};
  root.settingsChanged();
  root.advance(20);
  ASSERT_EQ(root.fetches, 1);
  root.duties->dispose();
  // Checked before the clock moves: the withdrawal is requested within `dispose` itself, and
  // without a signed-in profile too.
  EXPECT_EQ(root.unregisters, 1);
  root.advance(60000);
  EXPECT_EQ(root.fetches, 1);
  // Requests made after `dispose` are ignored, so a late trigger cannot start the timers again.
  root.duties->schedulePushSync();
  root.duties->scheduleServiceModalCheck();
  root.advance(20);
  EXPECT_EQ(root.saves, 0);
  EXPECT_EQ(root.fetches, 1);

  // Without settings nothing is withdrawn.
  Root empty;
  empty.settingsLoaded = false;
  empty.duties->dispose();
  EXPECT_EQ(empty.unregisters, 0);
}

}  // namespace
}  // namespace mensalo

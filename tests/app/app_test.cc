/*
 * Checks how the program's root widget reacts to stored settings, saves, sign-in state and
 * lifecycle reports, against services held by the fixture and a virtual clock. A test of the
 * running root usually writes a settings record to storage, starts the root, then changes the live
 * settings and saves them; the save is what makes the root react. Storage contents, desktop
 * locales and replaced services have to be in place before the start, since the root works from
 * them there. Work is queued rather than immediate, so checks follow a settle or a bounded loop.
 * The two rule tests call static functions of the root with tables and need no window.
 */
#include <atk/atk.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "src/generated/i18n/app_localizations.h"
#include "tests/app/app_fixture.h"

namespace mensalo::testing {
namespace {

using test::WidgetTester;

// The theme mode stays a plain string, so a test can store names that stand for no mode. An
// argument left out leaves its field unset, which is a different case from an empty string.
Settings record(std::optional<std::string> language = std::nullopt,
                std::optional<std::string> themeMode = std::nullopt) {
  Settings s(std::string("install-1"));
  s.languageCode = std::move(language);
  s.themeMode = std::move(themeMode);
  return s;
}

// The parse result is dereferenced unchecked, so a table may only hold names that parse. "ja_JP"
// is fine here: it parses, although the program has no such language.
std::vector<Locale> locales(const std::vector<std::string>& names) {
  std::vector<Locale> out;
  for (const auto& n : names)
    out.push_back(*parsePosixLocale(n));
  return out;
}

// --- language -------------------------------------------------------------------------------

struct LanguageCase {
  const char* name;
  // Unset means nothing was stored; the table also has an empty string, which has to behave the
  // same way.
  std::optional<std::string> stored;
  // In the desktop's order of preference; the first one the program supports wins.
  std::vector<std::string> desktop;
  std::string shown;
  // Expected both in the live settings and, if a write took place, in the record read back from
  // storage.
  std::optional<std::string> storedAfter;
  // Whether the start may write settings at all. A start that changes nothing has to leave storage
  // alone.
  bool written;
};

// GoogleTest finds this by argument lookup and prints the case's name in a failure instead of its
// raw bytes.
void PrintTo(const LanguageCase& c, std::ostream* os) {
  *os << c.name;
}

// The TEST_F tests below share this class with the table test. They have no parameter, so they
// must not call GetParam().
class AppLanguageTest : public AppFixture, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(AppLanguageTest, PicksStoredThenDesktopThenGerman) {
  const auto& c = GetParam();
  store(record(c.stored));
  preferred = locales(c.desktop);
  start();
  ASSERT_TRUE(app->settings());
  EXPECT_EQ(app->language(), c.shown);
  EXPECT_EQ(app->settings()->languageCode, c.storedAfter);
  // The fixture's storage logs its operations by name, so a count above zero means the start saved
  // the settings.
  EXPECT_EQ(storage.count("write settings") > 0, c.written);
  if (c.written) {
    EXPECT_EQ(stored()->languageCode, c.storedAfter);
  }
  ASSERT_TRUE(AppLocalizations::of(*app));
  // The localizations handed to widgets are looked up separately from the root's own language, so
  // that both are known to agree.
  EXPECT_EQ(AppLocalizations::of(*app)->localeCode, c.shown);
}

// German as the last resort is shown but not stored. With "it" stored and only it_IT on the
// desktop, "de" is shown and the stored value is cleared, which takes a write; with nothing stored
// and nothing that fits, "de" is shown and no write happens. A language found through the desktop
// is stored, as "fr" is in the first case.
INSTANTIATE_TEST_SUITE_P(
    Table, AppLanguageTest,
    ::testing::Values(
        LanguageCase{
            "UnsupportedStoredThenFrench", "it", {"it_IT.UTF-8", "fr_FR.UTF-8"}, "fr", "fr", true},
        LanguageCase{
            "UnsupportedStoredNothingFits", "it", {"it_IT.UTF-8"}, "de", std::nullopt, true},
        LanguageCase{"NothingSupportedStoresNothing",
                     std::nullopt,
                     {"it_IT", "ja_JP"},
                     "de",
                     std::nullopt,
                     false},
        LanguageCase{"NoDesktopLocale", std::nullopt, {}, "de", std::nullopt, false},
        LanguageCase{"StoredUkrainianBeatsEnglish", "uk", {"en_US.UTF-8"}, "uk", "uk", false},
        LanguageCase{
            "CountryPartMatchesItsLanguage", std::nullopt, {"en_US.UTF-8"}, "en", "en", true},
        LanguageCase{"EmptyStoredIsNone", "", {"es_ES"}, "es", "es", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppLanguageTest, UnsupportedStoredLanguageIsClearedOnlyOncePerRun) {
  store(record("it"));
  start();
  EXPECT_EQ(app->settings()->languageCode, std::nullopt);
  EXPECT_EQ(storage.count("write settings"), 1u);
  EXPECT_EQ(stored()->languageCode, std::nullopt);

  // Stored again (by whatever means): it is not cleared a second time.
  app->settings()->languageCode = "it";
  // The future is kept so that the save itself is known to have succeeded; otherwise a lost write
  // could pass for a value left alone.
  auto saved = settingsService.saveSettings(app->settings());
  settle();
  ASSERT_TRUE(saved.hasValue());
  EXPECT_EQ(app->settings()->languageCode, "it");
  EXPECT_EQ(stored()->languageCode, "it");
  // The unsupported value stays in the record, yet it does not become the language shown.
  EXPECT_EQ(app->language(), "de");
}

TEST_F(AppLanguageTest, TitleIsTheTenantsOwnInTheShownLanguage) {
  store(record("en"));
  start();
  EXPECT_EQ(app->title(), lookupAppLocalizations("en")->app_title("orv"));
  // The comparison above would also hold for two empty titles.
  EXPECT_FALSE(app->title()->empty());
}

// A language chosen in the settings changes the whole window at once: the side panel and the page
// shown, and the pages beneath when they are back; the list marks the language spoken now.
TEST_F(AppLanguageTest, AChosenLanguageChangesTheWholeWindowAndTheListMarksIt) {
  store(record("de"));
  start(1280, 720);
  GtkWidget* root = GTK_WIDGET(window->gobj());
  Router& router = routerService.router();
  // Settings becomes the base page and the language list is pushed on top of it, so that choosing
  // a language has a page to go back to.
  router.go("/logout/settings");
  settle();
  router.push("/logout/settings/language");
  settle();
  // True only if the card exists, holds the visible mark and reports itself as selected to
  // assistive technology. A missing card counts as not chosen.
  auto chosen = [&](const char* language) {
    GtkWidget* card = WidgetTester::findByName(root, std::string("language_") + language);
    if (card == nullptr || WidgetTester::findByName(card, "language_selected") == nullptr)
      return false;
    // ATK hands out a new reference here, so the set is released once the state has been read.
    AtkStateSet* states = atk_object_ref_state_set(gtk_widget_get_accessible(card));
    const bool selected = atk_state_set_contains_state(states, ATK_STATE_SELECTED);
    g_object_unref(states);
    return selected;
  };
  EXPECT_TRUE(chosen("de"));
  EXPECT_FALSE(chosen("en"));
  WidgetTester::writePng(root, "app_language_list_german");

  const auto de = lookupAppLocalizations("de");
  const auto en = lookupAppLocalizations("en");
  WidgetTester::tap(WidgetTester::findByName(root, "language_en"));
  settle(300);
  ASSERT_EQ(app->language(), "en");
  // The choice has closed the list by itself; the test never pops it.
  EXPECT_EQ(router.state().fullPath, "/logout/settings");
  // The side panel of the frame, and the settings page that lay beneath the language list.
  EXPECT_NE(WidgetTester::findByText(root, en->navigation_drawer_label_registration()), nullptr);
  // The absence of the German text matters as much as the English one's presence: a label that was
  // not rebuilt would still be found here.
  EXPECT_EQ(WidgetTester::findByText(root, de->navigation_drawer_label_registration()), nullptr);
  EXPECT_NE(WidgetTester::findByText(root, en->screen_settings_title_language()), nullptr);
  EXPECT_EQ(WidgetTester::findByText(root, de->screen_settings_title_language()), nullptr);
  WidgetTester::writePng(root, "app_language_english");

  // The way back to German shows that the change also works from a language chosen during the run,
  // not just from the stored one.
  router.push("/logout/settings/language");
  settle();
  EXPECT_TRUE(chosen("en"));
  EXPECT_FALSE(chosen("de"));
  WidgetTester::tap(WidgetTester::findByName(root, "language_de"));
  settle(300);
  ASSERT_EQ(app->language(), "de");
  EXPECT_NE(WidgetTester::findByText(root, de->navigation_drawer_label_registration()), nullptr);
  EXPECT_EQ(WidgetTester::findByText(root, en->navigation_drawer_label_registration()), nullptr);
  EXPECT_NE(WidgetTester::findByText(root, de->screen_settings_title_language()), nullptr);
  EXPECT_EQ(WidgetTester::findByText(root, en->screen_settings_title_language()), nullptr);
}

// --- theme mode -------------------------------------------------------------------------------

TEST(AppThemeModeRule, OnlyExactLowerCaseNamesChooseAMode) {
  struct Case {
    std::optional<std::string> stored;
    ThemeMode mode;
  };
  const std::vector<Case> cases = {{"dark", ThemeMode::dark},        {"light", ThemeMode::light},
                                   {"Dark", ThemeMode::system},      {"LIGHT", ThemeMode::system},
                                   {"system", ThemeMode::system},    {"", ThemeMode::system},
                                   {std::nullopt, ThemeMode::system}};
  for (const auto& c : cases) {
    Settings s = record(std::nullopt, c.stored);
    EXPECT_EQ(App::themeModeOf(&s), c.mode) << c.stored.value_or("<none>");
  }
  // Before the settings are loaded there is no record, and the desktop's choice applies.
  EXPECT_EQ(App::themeModeOf(nullptr), ThemeMode::system);
}

TEST_F(AppLanguageTest, StoredDarkModeTurnsTheThemeDarkAndASaveTurnsItBack) {
  store(record("de", "dark"));
  start();
  EXPECT_EQ(app->themeController().mode(), ThemeMode::dark);
  EXPECT_EQ(app->themeController().brightness(), Brightness::dark);
  WidgetTester::writePng(GTK_WIDGET(window->gobj()), "app_theme_dark");

  // The capital letter is deliberate: "Light" is not an exact mode name, so the result is the
  // system mode and not the light one.
  app->settings()->themeMode = "Light";
  unawaited(settingsService.saveSettings(app->settings()));
  settle(300);
  EXPECT_EQ(app->themeController().mode(), ThemeMode::system);
}

TEST_F(AppLanguageTest, ThemeChangeFadesTheFormerLookOutOverTwoHundredMilliseconds) {
  // Without this the fade would jump straight to its end and its middle could not be observed.
  AnimatedValue::setJumpToEnd(false);
  AnimatedValue::setFramesFromScheduler(true);
  store(record("de", "light"));
  start();
  GtkWidget* fade = WidgetTester::findByName(GTK_WIDGET(app->gobj()), "app_theme_fade");
  ASSERT_NE(fade, nullptr);
  EXPECT_FALSE(WidgetTester::isShown(fade));

  app->settings()->themeMode = "dark";
  unawaited(settingsService.saveSettings(app->settings()));
  // The clock is drained but not advanced, so none of the fade's time has passed when the theme
  // turns dark. The bound of 100 rounds keeps a theme that never changes from hanging the test;
  // the assertion after the loop reports it.
  for (int i = 0; i < 100 && app->themeController().brightness() != Brightness::dark; ++i) {
    clock.drain();
    WidgetTester::pump();
  }
  ASSERT_EQ(app->themeController().brightness(), Brightness::dark);
  EXPECT_TRUE(WidgetTester::isShown(fade));
  WidgetTester::pump(clock, 96);
  EXPECT_TRUE(WidgetTester::isShown(fade));
  WidgetTester::writePng(GTK_WIDGET(window->gobj()), "app_theme_fade_halfway");
  // 96 ms and 160 ms make 256 ms, past the fade's 200 ms; the check before it, at 96 ms, falls
  // just short of the middle.
  WidgetTester::pump(clock, 160);
  EXPECT_FALSE(WidgetTester::isShown(fade));
  // The switch is static and would carry over into later tests.
  AnimatedValue::setFramesFromScheduler(false);
}

// --- connecting overlay ------------------------------------------------------------------------

TEST(AppConnectingOverlayRule, OnlyAVisibleSignInOutsideTheSignInAreas) {
  using S = std::optional<AuthenticationStatus>;
  const S none;
  const S progress = AuthenticationStatus(LoginState::progress, nullptr, 0.4);
  const S loggedIn = AuthenticationStatus(LoginState::loggedIn);
  const S loggedOut = AuthenticationStatus(LoginState::loggedOut);
  const S loggingOut = AuthenticationStatus(LoginState::loggingOut);
  struct Case {
    S status;
    std::optional<std::string> path;
    bool shown;
  };
  // Progress alone is not enough: paths at or below /login and /logout hide the overlay. An
  // unknown path counts as outside them, and so does /404.
  const std::vector<Case> cases = {
      {progress, "/", true},
      {progress, std::nullopt, true},
      {progress, "/404", true},
      {progress, "/login", false},
      {progress, "/login/calendar", false},
      {progress, "/logout", false},
      {progress, "/logout/help", false},
      {none, "/", false},
      {loggedIn, "/", false},
      {loggedOut, "/", false},
      {loggingOut, "/", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(App::showsConnectingOverlay(c.status, c.path), c.shown)
        << (c.status ? c.status->toString() : "none") << " at " << c.path.value_or("<none>");
  }
}

TEST_F(AppLanguageTest, ConnectingOverlayCoversThePageWhileTheSignInShowsProgress) {
  store(record("de"));
  start();
  GtkWidget* overlay = WidgetTester::findByName(GTK_WIDGET(app->gobj()), App::kOverlayName);
  ASSERT_NE(overlay, nullptr);
  EXPECT_FALSE(WidgetTester::isShown(overlay));

  // Status and path are set by hand, so no sign-in has to run. The test then reaches the overlay
  // in three ways: a rebuild, a direct update and the router service's notification.
  routerService.lastAuthenticationStatus = AuthenticationStatus(LoginState::progress, nullptr, 0.2);
  routerService.currentPath = "/";
  app->rebuild();
  settle();
  EXPECT_TRUE(WidgetTester::isShown(overlay));
  EXPECT_NE(WidgetTester::findByText(
                overlay, lookupAppLocalizations("de")->screen_connection_overlay_message()),
            nullptr);
  WidgetTester::writePng(GTK_WIDGET(window->gobj()), "app_connecting_overlay");

  // On the login page the same sign-in shows no overlay.
  routerService.currentPath = "/login";
  app->updateConnectingOverlay();
  settle();
  EXPECT_FALSE(WidgetTester::isShown(overlay));

  routerService.currentPath = "/";
  app->updateConnectingOverlay();
  settle();
  // The overlay has to be up again first, or the final check would pass without the status having
  // hidden anything.
  ASSERT_TRUE(WidgetTester::isShown(overlay));
  routerService.lastAuthenticationStatus = AuthenticationStatus(LoginState::loggedIn);
  // Nothing is called on the root here: it has to be listening to the router service for the
  // overlay to go.
  routerService.notifyListeners();
  settle();
  EXPECT_FALSE(WidgetTester::isShown(overlay));
}

// --- lifecycle -------------------------------------------------------------------------------

class AppLifecycleTest : public AppFixture, public ::testing::WithParamInterface<std::int64_t> {
 protected:
  // Starts with one stored profile that has push and makes it the signed-in current profile.
  std::shared_ptr<User> startSignedInWithPush() {
    Settings s = record("de");
    s.users.push_back(std::make_shared<User>(UserArgs{.username = "4711", .rememberMe = true}));
    s.userMigrationComplete = true;
    s.initialPushPermissionPromptHandled = true;
    s.pushNotificationUsernames = {"4711"};
    store(s);
    start();
    // Taken from the root's own settings, not from the object stored above, so that later changes
    // to this user are seen by the next save.
    auto user = app->settings()->users.at(0);
    user->authenticationStatus = AuthenticationStatus(LoginState::loggedIn);
    auth.currentUser = user;
    return user;
  }
};

TEST_P(AppLifecycleTest, BackFromTheBackgroundChecksTheConnectionAndForcesAPushPass) {
  // The profile is signed in, but its connection is gone.
  startSignedInWithPush();
  auth.shouldStayConnected = true;
  settle();
  const int setupsBefore = pushSetups;
  // Makes sure that the reconnect found after the resume was scheduled by the resume.
  ASSERT_FALSE(auth.isReconnectScheduled);

  app->didChangeAppLifecycleState(AppLifecycleState::inactive);
  clock.advance(GetParam() / 2);
  // A second report while away keeps the first time.
  app->didChangeAppLifecycleState(AppLifecycleState::hidden);
  // The rest is a subtraction rather than a second half, so the two steps add up to the parameter
  // even if it is odd: 10000 gives 5000 and 5000.
  clock.advance(GetParam() - GetParam() / 2);
  app->didChangeAppLifecycleState(AppLifecycleState::resumed);
  settle(50);
  EXPECT_TRUE(app->lastResume().isReady());
  EXPECT_TRUE(auth.isReconnectScheduled);
  // Forced: the unchanged signature does not stop this pass.
  EXPECT_EQ(pushSetups, setupsBefore + 1);
  auth.reconnectTimer.cancel();
}

// Milliseconds away; the test names show them in seconds, as 10s and 300s.
INSTANTIATE_TEST_SUITE_P(Away, AppLifecycleTest, ::testing::Values(10000, 300000),
                         [](const auto& info) { return std::to_string(info.param / 1000) + "s"; });

TEST_F(AppLifecycleTest, APushPassRunsOnlyWhenThePushPartChanges) {
  auto user = startSignedInWithPush();
  // A save that leaves the push part alone asks for no pass.
  app->settings()->cartHint = !app->settings()->cartHint;
  unawaited(settingsService.saveSettings(app->settings()));
  settle();
  EXPECT_EQ(pushSetups, 0);
  // The cost centre belongs to the push part of the state, so the same kind of save that asked for
  // nothing above now asks for one pass.
  Client client;
  client.costCenterId = "12/34";
  user->client = client;
  unawaited(settingsService.saveSettings(app->settings()));
  settle();
  EXPECT_EQ(pushSetups, 1);
}

// --- automatic sign-in -------------------------------------------------------------------------

TEST_F(AppFixture, AutomaticSignInWaitsForTheMigrationAndRunsOnce) {
  store(record("de"));
  autoLoginStarts = true;
  start();
  // No profile migrated yet: no attempt, and the attempt is not used up.
  EXPECT_TRUE(autoLogins.empty());
  EXPECT_FALSE(app->autoLoginAttempted());

  app->settings()->userMigrationComplete = true;
  unawaited(settingsService.saveSettings(app->settings()));
  settle();
  // One entry is recorded per attempt, so comparing the whole list also rules out a second
  // attempt.
  ASSERT_EQ(autoLogins, std::vector<bool>{true});
  EXPECT_TRUE(app->autoLoginSucceeded());
  EXPECT_FALSE(app->autoLoginInProgress());

  // An unrelated change, just to give the root another save to react to.
  app->settings()->cartHint = false;
  unawaited(settingsService.saveSettings(app->settings()));
  settle();
  EXPECT_EQ(autoLogins.size(), 1u);
}

TEST_F(AppFixture, AutomaticSignInFollowsTheMigrationOfStoredProfiles) {
  Settings s = record("de");
  s.users.push_back(std::make_shared<User>(UserArgs{.username = "4711", .rememberMe = true}));
  // The record is stored without the migration flag. Unlike in the test before, no save is made
  // here: the start has to complete the migration and sign in by itself.
  store(s);
  start();
  // The migration completes with the stored profile and is written before the attempt.
  ASSERT_EQ(autoLogins, std::vector<bool>{true});
  EXPECT_TRUE(stored()->userMigrationComplete);
}

TEST_F(AppFixture, AFailingAutomaticSignInIsUsedUp) {
  store(record("de"));
  AppServices s = services();
  int calls = 0;
  s.tryAutoLogin = [&calls](std::shared_ptr<Settings>, Tenant) {
    ++calls;
    // The failure arrives through the future, not as an exception thrown by the call.
    return Future<bool>::failedWith(std::runtime_error("no connection"));
  };
  window = std::make_unique<Gtk::Window>();
  // A managed widget belongs to the window it is added to, so this pointer is good only as long as
  // the window lives.
  app = Gtk::make_managed<App>(Tenant::orv, std::move(s));
  window->add(*app);
  window->show_all();
  settle();
  app->settings()->userMigrationComplete = true;
  unawaited(settingsService.saveSettings(app->settings()));
  settle();
  // Another save with the migration complete would start a second attempt if the failed one did
  // not count.
  app->settings()->cartHint = false;
  unawaited(settingsService.saveSettings(app->settings()));
  settle();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(app->autoLoginInProgress());
  EXPECT_FALSE(app->autoLoginSucceeded());
}

TEST_F(AppFixture, DisposedRootIgnoresLaterSaves) {
  store(record("de"));
  autoLoginStarts = true;
  start();
  // The settings are held on their own so that they can still be changed and saved after the root
  // is disposed.
  auto settings = app->settings();
  app->dispose();
  // The same change starts the automatic sign-in in a living root, so an empty list shows that the
  // disposed one no longer listens.
  settings->userMigrationComplete = true;
  unawaited(settingsService.saveSettings(settings));
  settle();
  EXPECT_TRUE(autoLogins.empty());
}

// The root's invoice service, of this test's own: the root is closed before it goes.
class AppInvoiceTest : public AppFixture {
 protected:
  AppInvoiceTest() { invoiceService = &invoices; }
  // The window has to close in this destructor: the invoices member is destroyed right after its
  // body, before the fixture's own clean-up could run.
  ~AppInvoiceTest() override { closeWindow(); }
  InvoiceService invoices{auth};
};

// A list the invoice service holds arrives as a loaded one would: after the window has drawn its
// next frame, and the refresh ends once it is handed on.
TEST_F(AppInvoiceTest, AStoredInvoiceListArrivesAfterTheWindowsNextFrame) {
  start();
  // Filled under the key the service computes for its present state, so that the refresh finds the
  // list already held.
  invoices.invoiceCache[invoices.cacheKey()] = {Invoice::fromMap(Json{{"id", "inv/1"}})};
  std::vector<std::size_t> lists;
  Subscription listening = invoices.invoices().listen(
      [&](const std::vector<Invoice>& list) { lists.push_back(list.size()); });
  Future<void> refreshed = invoices.refresh(true);
  // Runs the queued work without letting the window draw, so neither the list nor the end of the
  // refresh may have come yet.
  clock.drain();
  EXPECT_TRUE(lists.empty());
  EXPECT_FALSE(refreshed.isReady());
  // The window's frames come in real time: the loop runs until one has been drawn (bounded).
  for (int i = 0; i < 100 && lists.empty(); ++i) {
    WidgetTester::waitForEvent(20);
    clock.drain();
    WidgetTester::pump();
  }
  // Exactly one delivery, holding one invoice.
  EXPECT_EQ(lists, std::vector<std::size_t>{1});
  EXPECT_TRUE(refreshed.isReady());
  // The service outlives the root; the root's frames do not.
  closeWindow();
  // The hook the root gave the service has to be empty once the root is gone, or the service would
  // call into a destroyed widget. The destructor closes the window again, so closing twice has to
  // be harmless.
  EXPECT_FALSE(invoices.afterNextFrame);
}

}  // namespace
}  // namespace mensalo::testing

#include <cairo.h>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/textview.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "mensalo/async/virtual_clock.h"
#include "mensalo/router/router.h"
#include "simulator.h"
#include "src/app/app.h"
#include "src/config/environment.h"
#include "src/config/tenant_config.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/settings.h"
#include "src/screens/account/change_client_group_dialog.h"
#include "src/services/authentication_service.h"
#include "src/services/feedback_service.h"
#include "src/services/router_service.h"
#include "src/services/service_modal_service.h"
#include "src/widgets/animated_value.h"
#include "src/widgets/dialog_host.h"
#include "src/widgets/widget_theme.h"
#include "tests/services/settings/fake_secure_storage.h"
#include "tests/support/widget_tester.h"

// Fonts looked up on one thread: each new font the text of a screen is laid out in is first
// substituted by fontconfig, through this (the test program exports it in place of
// fontconfig's own).
namespace {
std::atomic<std::thread::id> countedThread;
std::atomic<int> substitutions{0};
}  // namespace

extern "C" FcBool FcConfigSubstitute(FcConfig* config, FcPattern* pattern, FcMatchKind kind) {
  using Real = FcBool (*)(FcConfig*, FcPattern*, FcMatchKind);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "FcConfigSubstitute"));
  FcChar8* family = nullptr;
  if (std::this_thread::get_id() == countedThread.load() &&
      FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch) {
    ++substitutions;
  }
  return real(config, pattern, kind);
}

namespace mensalo {
namespace {

using test::WidgetTester;

constexpr const char* kCustomer = "10001";
constexpr const char* kPassword = "Mensa-Demo-1";
constexpr const char* kSalt = "demo-salt-10001";

// The whole program above its entry point: the process-wide services, the root in a 1280x720
// window, the local environment pointed at the simulator on a loopback port of its own.
class AppSimulatorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { WidgetTester::initGtk(); }

  void SetUp() override {
    AnimatedValue::setJumpToEnd(true);
    std::string error;
    ASSERT_TRUE(simulator.listen(0, &error)) << error;
    EnvironmentTenant::setLocalPort(simulator.port());
    AuthenticationService::instance().setMode(AppMode::local);
  }

  void TearDown() override {
    auto& auth = AuthenticationService::instance();
    if (app && app->settings()) {
      for (const auto& user : app->settings()->users) {
        auto closed = auth.disconnectClient(user);
        waitFor([&] { return closed.isReady(); });
      }
    }
    auth.reconnectTimer.cancel();
    window.reset();
    WidgetTester::pump();
    EnvironmentTenant::setLocalPort(0);
    AnimatedValue::setJumpToEnd(false);
  }

  // Notices come from the simulator's web site instead of the tenant's.
  AppServices services() {
    AppServices s;
    s.preferredLocales = [] { return std::vector<Locale>{Locale{"de", "", ""}}; };
    const int port = simulator.port();
    s.duties.fetchActiveModal = [port] {
      TenantConfig config = TenantConfig::of(Tenant::orv);
      config.company.website = "http://127.0.0.1:" + std::to_string(port) + "/";
      return ServiceModalService::instance().fetchActiveModal(config);
    };
    return s;
  }

  void start(int width = 1280, int height = 720) {
    window = std::make_unique<Gtk::Window>();
    window->set_default_size(width, height);
    app = &RunnerTenant::run(Tenant::orv, *window, services());
    window->show();
    WidgetTester::pump();
  }

  // Pumps sockets and posted work until pred holds. The virtual clock follows the time that
  // really passes meanwhile (at most a frame per step), so that the program's short delays run
  // while no time-out can fire before the service had the time to answer.
  template <typename P>
  bool waitFor(P pred, int boundMs = 15000) {
    const gint64 start = g_get_monotonic_time();
    const gint64 end = start + static_cast<gint64>(boundMs) * 1000;
    gint64 last = start;
    while (!pred()) {
      const gint64 now = g_get_monotonic_time();
      if (now > end) return false;
      g_main_context_iteration(nullptr, FALSE);
      if (now - last >= 1000) {
        clock.advance(std::min<gint64>((now - last) / 1000, 16));
        last = now;
      }
      clock.drain();
    }
    return true;
  }

  // Moves the clock in frames, pumping sockets between them.
  void advance(std::int64_t ms) {
    for (std::int64_t t = 0; t < ms; t += 16) {
      clock.advance(16);
      for (int i = 0; i < 20; ++i)
        g_main_context_iteration(nullptr, FALSE);
    }
    WidgetTester::pump();
  }

  static std::string path() { return RouterService::instance().router().state().uri.path; }
  static std::shared_ptr<User> current() { return AuthenticationService::instance().currentUser; }
  static bool signedIn() {
    auto user = current();
    return user && user->authenticationStatus &&
           user->authenticationStatus->loginState == LoginState::loggedIn;
  }

  // The colour of one pixel of a written picture.
  static std::string pixelOf(const std::string& path, int x, int y) {
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    std::string css;
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
      cairo_surface_flush(image);
      const unsigned char* row =
          cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
      const std::uint32_t px = reinterpret_cast<const std::uint32_t*>(row)[x];
      css = Color(0xFF000000u | (px & 0xFFFFFFu)).toCss();
    }
    cairo_surface_destroy(image);
    return css;
  }

  std::string png(const std::string& name) {
    WidgetTester::pump();
    return WidgetTester::writePng(GTK_WIDGET(window->gobj()), name);
  }

  // A profile that signed in before and asked to be remembered.
  void storeRememberedProfile() {
    Settings settings(std::string("install-e2e"));
    auto user = std::make_shared<User>(
        UserArgs{.username = std::string(kCustomer),
                 .password = AuthenticationService::storedKey(kPassword, kSalt),
                 .salt = std::string(kSalt),
                 .rememberMe = true});
    settings.users.push_back(user);
    settings.lastLoggedInUsername = kCustomer;
    settings.rememberMe = true;
    settings.userMigrationComplete = true;
    settings.languageCode = "de";
    storage.values["settings"] = settings.toMap().dump();
  }

  VirtualClock clock;
  testing::FakeSecureStorage storage;
  simulator::ServiceSimulator simulator{simulator::loadSimulatorData(SERVICE_SIMULATOR_DATA_DIR)};
  std::unique_ptr<Gtk::Window> window;
  App* app = nullptr;
};

// The start loads the login screen's fonts on a worker: the screen's first frame finds every
// font its text and icons are laid out in loaded, on the main thread none.
TEST_F(AppSimulatorTest, TheLoginScreensFirstFrameFindsItsFontsLoaded) {
  countedThread = std::this_thread::get_id();
  start();
  GtkWidget* root = GTK_WIDGET(window->gobj());
  ASSERT_TRUE(waitFor([&] {
    WidgetTester::pump();
    return WidgetTester::isShown(WidgetTester::findByName(root, "login_add_user_card"));
  }));
  EXPECT_EQ(substitutions.load(), 0);
  // (A picture of the window draws its icons onto a picture's surface, whose fonts are others.)
  png("app_e2e_fonts_login");

  // The count sees a font that nothing loaded ahead.
  GtkWidget* label = gtk_label_new("Ungewohnt");
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, "label { font-size: 31px; font-weight: 800; }", -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(label), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
  GtkWindow* other = WidgetTester::showInWindow(label, 300, 80);
  WidgetTester::pump();
  EXPECT_GT(substitutions.load(), 0);
  gtk_widget_destroy(GTK_WIDGET(other));
  countedThread = std::thread::id();
}

TEST_F(AppSimulatorTest, RememberedProfileSignsInAtStartAndSignsOutBackToLogin) {
  storeRememberedProfile();
  start();
  // The first location has led to the login page before the automatic sign-in begins.
  ASSERT_TRUE(waitFor([&] { return app->settings() != nullptr; }));
  EXPECT_TRUE(app->autoLoginAttempted());
  png("app_e2e_remembered_1_start");

  ASSERT_TRUE(waitFor([] { return signedIn(); })) << path();
  ASSERT_TRUE(waitFor([] { return path() == "/"; })) << path();
  EXPECT_TRUE(app->autoLoginSucceeded());
  EXPECT_FALSE(app->connectingOverlayShown());
  EXPECT_EQ(*current()->username, kCustomer);
  ASSERT_TRUE(current()->client);
  EXPECT_EQ(current()->client->costCenterName, "Grundschule am Park");
  png("app_e2e_remembered_2_home");

  auto signedOut = AuthenticationService::instance().logout(app->settings());
  ASSERT_TRUE(waitFor([&] { return signedOut.isReady(); }));
  EXPECT_FALSE(signedOut.hasError());
  ASSERT_TRUE(waitFor([] { return path() == "/login"; })) << path();
  EXPECT_FALSE(app->connectingOverlayShown());
  // Signing out forgets the stored key: the next start signs nobody in.
  ASSERT_TRUE(waitFor([&] {
    auto stored = Settings::fromMap(Json::parse(storage.values["settings"]));
    return !stored->users.empty() && !stored->users.front()->password;
  }));
  png("app_e2e_remembered_3_signed_out");
}

// In a window narrower than 800 px the tab bar leads from every tab's page to every other tab's
// page, each shown inside the signed-in frame.
TEST_F(AppSimulatorTest, NarrowWindowTabBarReachesEveryTabFromEveryOther) {
  storeRememberedProfile();
  start(700, 720);
  GtkWidget* root = GTK_WIDGET(window->gobj());
  ASSERT_TRUE(waitFor([] { return signedIn() && path() == "/"; })) << path();
  struct Tab {
    const char* location;
    const char* page;
  };
  const Tab tabs[] = {{"/", "screen_dashboard_entry_point"},
                      {"/login/calendar", "screen_calendar"},
                      {"/login/news", "screen_news"},
                      {"/login/profiles", "screen_profiles"},
                      {"/login/help", "screen_help"}};
  // Every ordered pair of tabs once, starting and ending at home.
  const int walk[] = {1, 0, 2, 0, 3, 0, 4, 1, 2, 1, 3, 1, 4, 2, 3, 2, 4, 3, 4, 0};
  Router& router = RouterService::instance().router();
  int from = 0;
  int step = 0;
  for (int to : walk) {
    SCOPED_TRACE(std::string(tabs[from].location) + " -> " + tabs[to].location);
    // The home's questions (the next school year's client group) are not what is walked here.
    ASSERT_TRUE(waitFor([&] {
      WidgetTester::pump();
      while (app->dialogHost().openCount() > 0)
        app->dialogHost().popTop();
      return WidgetTester::isShown(WidgetTester::findByName(root, "login_shell_tab_bar"));
    }));
    auto shownTabs = WidgetTester::findAllByName(root, "login_shell_tab");
    ASSERT_EQ(shownTabs.size(), 5u);
    WidgetTester::tap(shownTabs[to]);
    ASSERT_TRUE(waitFor([&] {
      WidgetTester::pump();
      Gtk::Widget* page = router.currentPage();
      return router.state().matchedLocation == tabs[to].location && page != nullptr &&
             page->get_name() == tabs[to].page;
    })) << router.state().location();
    EXPECT_TRUE(signedIn());
    EXPECT_TRUE(WidgetTester::isShown(WidgetTester::findByName(root, "screen_logout_shell")));
    EXPECT_EQ(WidgetTester::findByName(root, "screen_login"), nullptr);
    EXPECT_TRUE(WidgetTester::isShown(WidgetTester::findByName(root, "login_shell_tab_bar")));
    if (++step <= 5) png("app_e2e_narrow_tab_" + std::to_string(step));
    from = to;
  }
}

// A notice valid while the virtual clock runs, for every desktop.
constexpr const char* kNoticeYaml =
    "messages:\n"
    "  - title: \"Wartung\"\n"
    "    html: \"<p>Heute Abend ist die Bestellung von 20 bis 22 Uhr nicht m\u00f6glich.</p>\"\n"
    "    platform: \"desktop\"\n"
    "    validFrom: \"2026-01-01\"\n"
    "    validTo: \"2026-12-31\"\n";

TEST_F(AppSimulatorTest, NewCustomerAddsAProfileSignsInReachesHomeAndSignsOut) {
  // The demo customer that the service asks for the next school year's client group.
  const std::string customer = "10002";
  const std::string password = "Mensa-Demo-2";
  const std::string salt = "demo-salt-10002";
  start();
  GtkWidget* root = GTK_WIDGET(window->gobj());
  ASSERT_TRUE(waitFor([] { return path() == "/login"; })) << path();
  // The login page checks the version with the service before it offers the sign-in.
  ASSERT_TRUE(waitFor([&] {
    WidgetTester::pump();
    return WidgetTester::isShown(WidgetTester::findByName(root, "login_add_user_card"));
  }));
  EXPECT_FALSE(WidgetTester::isShown(WidgetTester::findByName(root, "login_version_loader")));
  EXPECT_TRUE(app->settings()->users.empty());
  png("app_e2e_new_1_login");

  WidgetTester::click(WidgetTester::findByName(root, "login_add_user_card"));
  ASSERT_TRUE(waitFor([&] {
    WidgetTester::pump();
    return WidgetTester::isShown(WidgetTester::findByName(root, "login_dialog_username"));
  }));
  WidgetTester::typeText(WidgetTester::findByName(root, "login_dialog_username"), customer);
  WidgetTester::typeText(WidgetTester::findByName(root, "login_dialog_password"), password);
  png("app_e2e_new_2_login_dialog");
  WidgetTester::click(WidgetTester::findByName(root, "default_dialog_submit"));

  ASSERT_TRUE(waitFor([] { return signedIn(); })) << path();
  ASSERT_TRUE(waitFor([] { return path() == "/"; })) << path();
  // The home asks this customer for the client group of the next school year: not now.
  ASSERT_TRUE(waitFor([&] {
    WidgetTester::pump();
    return WidgetTester::findByName(root, ChangeClientGroupDialog::kName) != nullptr;
  }));
  EXPECT_EQ(app->dialogHost().openCount(), 1u);
  // Behind the question stands the wide layout of the 1280 px window, not the narrow one, and
  // its picture follows the home as it fills in.
  advance(300);
  EXPECT_EQ(WidgetTester::findByName(root, "login_shell_tab_bar"), nullptr);
  png("app_e2e_new_3_client_group");
  app->dialogHost().popTop();
  WidgetTester::pump();
  EXPECT_EQ(app->dialogHost().openCount(), 0u);
  EXPECT_FALSE(app->connectingOverlayShown());
  ASSERT_EQ(app->settings()->users.size(), 1u);
  EXPECT_EQ(app->settings()->users.front()->username, customer);
  // The typed password has given way to the derived key.
  EXPECT_EQ(app->settings()->users.front()->password,
            AuthenticationService::storedKey(password, salt));
  // The news strip of the home stays inside the page: the side panel beside it keeps its look in
  // a picture of the whole window too.
  const std::string home = png("app_e2e_new_4_home");
  EXPECT_NE(pixelOf(home, 100, 200), WidgetTheme::current().colorScheme.primary.toCss())
      << "the home's news strip was drawn over the side panel";

  // Sign out through the drawer's entry.
  const std::string logoutLabel = lookupAppLocalizations("de")->navigation_drawer_label_logout();
  GtkWidget* logout = nullptr;
  for (GtkWidget* entry : WidgetTester::findAllByName(root, "app_drawer_destination")) {
    if (WidgetTester::isShown(entry) && WidgetTester::findByText(entry, logoutLabel))
      logout = entry;
  }
  ASSERT_NE(logout, nullptr);
  WidgetTester::click(logout);
  ASSERT_TRUE(waitFor([] { return path() == "/login"; })) << path();
  EXPECT_FALSE(signedIn());
  ASSERT_TRUE(waitFor([&] {
    WidgetTester::pump();
    return WidgetTester::isShown(WidgetTester::findByName(root, "login_profile_card"));
  }));
  png("app_e2e_new_5_signed_out");
}

TEST_F(AppSimulatorTest, MaintenanceNoticeWaitsForTheSignInAndStaysHiddenOnceHidden) {
  simulator.setServiceModalYaml(kNoticeYaml);
  storeRememberedProfile();
  start();
  auto root = [&] { return GTK_WIDGET(window->gobj()); };
  auto noticeShown = [&] {
    WidgetTester::pump();
    return WidgetTester::isShown(WidgetTester::findByName(root(), "service_modal_dialog"));
  };
  // Held back while the automatic sign-in runs.
  bool shownWhileSigningIn = false;
  bool sawProgress = false;
  ASSERT_TRUE(waitFor([&] {
    auto user = current();
    const bool signingIn = app->autoLoginInProgress() ||
                           (user && user->authenticationStatus &&
                            user->authenticationStatus->loginState == LoginState::progress);
    sawProgress = sawProgress || signingIn;
    shownWhileSigningIn = shownWhileSigningIn || (signingIn && noticeShown());
    return signedIn() && path() == "/";
  })) << path();
  EXPECT_TRUE(sawProgress);
  EXPECT_FALSE(shownWhileSigningIn);
  ASSERT_TRUE(waitFor([&] {
    advance(50);
    return noticeShown();
  }));
  EXPECT_TRUE(app->duties().serviceModalShown());
  EXPECT_EQ(WidgetTester::findByName(root(), "login_shell_tab_bar"), nullptr)
      << "the notice stands over the narrow layout in a wide window";
  advance(300);
  png("app_e2e_notice_1_shown");

  GtkWidget* hide = WidgetTester::findByName(root(), "service_modal_hide_switch");
  ASSERT_NE(hide, nullptr);
  gtk_switch_set_active(GTK_SWITCH(hide), TRUE);
  WidgetTester::click(WidgetTester::findByName(root(), "service_modal_ok"));
  ASSERT_TRUE(waitFor([&] { return !noticeShown(); }));
  ASSERT_TRUE(waitFor([&] {
    auto stored = Settings::fromMap(Json::parse(storage.values["settings"]));
    return !stored->hiddenServiceModalHashes.empty();
  }));
  png("app_e2e_notice_2_hidden");
  auto signedOut = AuthenticationService::instance().logout(app->settings());
  ASSERT_TRUE(waitFor([&] { return signedOut.isReady() && path() == "/login"; })) << path();

  // The next run fetches the file once, finds the notice hidden and asks no more.
  window.reset();
  app = nullptr;
  WidgetTester::pump();
  start();
  ASSERT_TRUE(waitFor([&] { return app->settings() != nullptr; }));
  const int requestsBefore = simulator.serviceModalRequests();
  ASSERT_TRUE(waitFor([&] {
    advance(50);
    return simulator.serviceModalRequests() > requestsBefore;
  }));
  const int afterFetch = simulator.serviceModalRequests();
  advance(16000);
  EXPECT_EQ(simulator.serviceModalRequests(), afterFetch);
  EXPECT_FALSE(noticeShown());
  EXPECT_FALSE(app->duties().serviceModalShown());
  png("app_e2e_notice_3_next_run");
}

namespace feedback_in_the_window {

std::size_t shownNamed(Gtk::Window& window, const std::string& name) {
  std::size_t n = 0;
  for (GtkWidget* w : WidgetTester::findAllByName(GTK_WIDGET(window.gobj()), name))
    n += WidgetTester::isShown(w);
  return n;
}

bool textShown(Gtk::Window& window, const std::string& text) {
  for (GtkWidget* w : WidgetTester::findAllByText(GTK_WIDGET(window.gobj()), text))
    if (WidgetTester::isShown(w)) return true;
  return false;
}

}  // namespace feedback_in_the_window

// The list stays behind the chat, out of the window, while the reply to a message and the
// service centre's answer arrive: neither may be lost on the way, and the list is whole again on
// the way back.
TEST_F(AppSimulatorTest, AMessageSentFromTheChatShowsWithItsAnswerAndTheListStaysWhole) {
  using namespace feedback_in_the_window;
  storeRememberedProfile();
  start();
  ASSERT_TRUE(waitFor([] { return signedIn() && path() == "/"; })) << path();
  // The first demo customer is not asked for a client group at home.
  advance(500);
  EXPECT_EQ(app->dialogHost().openCount(), 0u);
  RouterService::instance().router().go("/login/feedback");
  auto& feedback = FeedbackService::instance();
  ASSERT_TRUE(waitFor([&] { return !feedback.isLoading && !feedback.feedbackList.empty(); }));
  std::size_t index = feedback.feedbackList.size();
  for (std::size_t i = 0; i < feedback.feedbackList.size() && index == feedback.feedbackList.size();
       ++i)
    if (!feedback.feedbackList[i]->done && feedback.feedbackList[i]->id) index = i;
  ASSERT_LT(index, feedback.feedbackList.size());
  const std::string tile = "feedback_thread_" + std::to_string(index);
  const std::size_t threads = feedback.feedbackList.size();
  ASSERT_TRUE(waitFor([&] { return shownNamed(*window, tile) == 1; }));
  WidgetTester::click(WidgetTester::findByName(GTK_WIDGET(window->gobj()), tile));
  ASSERT_TRUE(waitFor([&] { return shownNamed(*window, "feedback_chat_input") == 1; })) << path();
  const std::size_t answersBefore = shownNamed(*window, "chat_bubble_other");

  const std::string text = "Heute war der Nachtisch besonders gut.";
  auto* input = Glib::wrap(
      GTK_TEXT_VIEW(WidgetTester::findByName(GTK_WIDGET(window->gobj()), "feedback_chat_input")));
  input->get_buffer()->set_text(text);
  WidgetTester::click(WidgetTester::findByName(GTK_WIDGET(window->gobj()), "feedback_chat_send"));
  ASSERT_TRUE(waitFor([&] { return textShown(*window, text); }));
  EXPECT_EQ(input->get_buffer()->get_text(), "");
  advance(3000);
  ASSERT_TRUE(
      waitFor([&] { return shownNamed(*window, "chat_bubble_other") == answersBefore + 1; }));
  png("app_e2e_feedback_1_answered");

  RouterService::instance().router().pop();
  ASSERT_TRUE(waitFor([] { return path() == "/login/feedback"; })) << path();
  ASSERT_TRUE(waitFor([&] {
    std::size_t shown = 0;
    for (std::size_t i = 0; i < threads; ++i)
      shown += shownNamed(*window, "feedback_thread_" + std::to_string(i));
    return shown == threads;
  }));
  png("app_e2e_feedback_2_list");
}

}  // namespace
}  // namespace mensalo

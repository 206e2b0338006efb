/*
 * Runs the account screens in a real GTK window against the simulator, using two demo customers.
 * The fixture hangs the services on a frame, puts a dialog host inside it and swaps one page after
 * another into that host, so that pages and dialogs find the services through their parents. Tests
 * sign in first, put the users into the settings, place a page and then act on it by widget name.
 * Time is the fixture's clock: it moves when run or a waiting helper advances it, so each action
 * is followed by one of them.
 */
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/window.h>

#include "src/generated/i18n/app_localizations.h"
#include "src/provider/service_provider.h"
#include "src/screens/accounts/card_button_change_password.h"
#include "src/screens/accounts/profile_card_button.h"
#include "src/screens/accounts/profiles_edit_screen.h"
#include "src/screens/accounts/profiles_edit_view.h"
#include "src/screens/accounts/profiles_screen.h"
#include "src/widgets/dialog_host.h"
#include "tests/services/features/simulator_fixture.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo {
namespace {

using test::WidgetTester;

// The account screens of the demo customers against the simulator over loopback.
class AccountSimulatorTest : public testing::SimulatorFixture {
 public:
  // GTK has to be up before the first fixture object exists, because the window and boxes are
  // members and are built with it.
  static void SetUpTestSuite() { WidgetTester::initGtk(); }

  // The provider is filled and installed on the frame before any page is placed, so a page can
  // look up its services as soon as it is added.
  AccountSimulatorTest() {
    test::useTheme(Brightness::light);
    provider->settings = settings;
    provider->tenant = Tenant::orv;
    provider->authenticationService = &service;
    provider->settingsService = &settingsService;
    ServiceProvider::install(frame, provider);
    frame.pack_start(host, true, true);
    window.add(frame);
    window.show_all();
    WidgetTester::resize(window.gobj(), 900, 800);
  }
  // Open dialogs are popped and their pending work is pumped while the services and widgets still
  // exist; the members go after this body.
  ~AccountSimulatorTest() override {
    while (host.popTop()) {
    }
    run();
  }

  // Moves time in steps of 20 ms and pumps GTK before each, so timers and replies can take turns.
  // The default of 100 makes five rounds, and the last pump handles what the final step set off.
  void run(std::int64_t ms = 100) {
    for (std::int64_t t = 0; t < ms; t += 20) {
      WidgetTester::pump();
      advance(20, 20);
    }
    WidgetTester::pump();
  }
  // The box owns the managed widget and the host holds the box. The returned reference is
  // therefore good until the next place call, which destroys the page.
  template <typename W>
  W& place(W* widget) {
    // The page placed before goes: nothing of it may outlive the services of the test.
    if (Gtk::Widget* old = host.get_child()) {
      host.remove();
      gtk_widget_destroy(old->gobj());
    }
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    box->pack_start(*Gtk::manage(widget), true, true);
    host.add(*box);
    box->show_all();
    run();
    return *widget;
  }
  GtkWidget* find(const std::string& name) {
    return WidgetTester::findByName(GTK_WIDGET(window.gobj()), name);
  }
  // A failed ASSERT leaves this helper but not the calling test, which goes on with its next line.
  // The widget is settled first so that the tap meets its final position.
  void tap(const std::string& name) {
    GtkWidget* w = find(name);
    ASSERT_NE(w, nullptr) << name;
    test::settle(w);
    WidgetTester::tap(w);
    run();
  }
  void type(const std::string& name, const std::string& text) {
    GtkWidget* w = find(name);
    ASSERT_NE(w, nullptr) << name;
    WidgetTester::typeText(w, text);
    run();
  }
  // Counts connected sessions of a customer among first and second, adding 0 or 1 for each. Either
  // pointer may still be null, and so may a user's session.
  std::size_t sessionsOf(const std::string& customer) {
    std::size_t n = 0;
    for (const auto& user : {first, second}) {
      n += user && user->username == customer && user->session && user->session->isConnected();
    }
    return n;
  }

  // The order of these members matters: they are destroyed from the last to the first, so the
  // host, frame and window go before the provider, the localizations and the GTK setup they use.
  test::ComponentTestInit gtk;
  ScopedAppLocalizations german{lookupAppLocalizations("de")};
  std::shared_ptr<ServiceProvider> provider = std::make_shared<ServiceProvider>();
  Gtk::Window window;
  Gtk::Box frame;
  DialogHost host;
  std::shared_ptr<User> first, second;
};

TEST_F(AccountSimulatorTest, ChangeThePasswordThenSignInWithTheNewOne) {
  first = signIn("10001", "Mensa-Demo-1");
  settings->users = {first};
  place(new CardButtonChangePassword());
  tap("card_button_change_password_card");
  type("change_password_dialog_old", "Mensa-Demo-1");
  type("change_password_dialog_new", "Neu-Mensa-22!");
  WidgetTester::click(find("default_dialog_submit"));
  // Longer than the default, 25 steps instead of 5, to give the password change its round trip to
  // the simulator.
  run(500);
  ASSERT_EQ(host.topDialog() ? std::string(host.topDialog()->get_name()) : std::string(),
            CardButtonChangePassword::kSuccessDialogName);
  test::writeSettledPng(GTK_WIDGET(window.gobj()), "account_simulator_password_changed");
  host.popTop();
  // The sign-out must finish before the lists are cleared. After that no remembered user is left,
  // and the sign-in at the end depends on the new password.
  await(service.logout(settings));
  signedIn.clear();
  settings->users.clear();

  // The service holds the new password now, and it signs in.
  for (const auto& customer : simulator.customers()) {
    if (customer.customerNumber == "10001") {
      EXPECT_EQ(customer.password, "Neu-Mensa-22!");
    }
  }
  signIn("10001", "Neu-Mensa-22!");
}

// Signs in two customers, switches back to the first through its edit page and then deletes it.
// The second one must stay in the settings untouched.
TEST_F(AccountSimulatorTest, SwitchProfilesAndDeleteOne) {
  first = signIn("10001", "Mensa-Demo-1");
  second = signIn("10002", "Mensa-Demo-2");
  settings->users = {first, second};
  // The latest sign-in is the current user, which is why the second card is highlighted below and
  // the first can be tapped.
  ASSERT_EQ(service.currentUser, second);

  auto& list = place(new ProfilesScreen(false));
  ASSERT_EQ(list.cards().size(), 2u);
  EXPECT_TRUE(list.cards()[1]->highlighted());
  EXPECT_TRUE(list.cards()[0]->tappable());

  // The first profile's key is remembered: it signs in without asking.
  auto& edit = place(new ProfilesEditScreen("10001"));
  ASSERT_TRUE(edit.editView());
  tap("profiles_edit_login");
  ASSERT_TRUE(pumpUntil(clock, [&] {
    WidgetTester::pump();
    // Waits for both conditions: the user may already have changed while the view is still
    // finishing its silent sign-in, and the page is replaced right after this.
    return service.currentUser == first && !edit.editView()->silentSignInRunning();
  }));
  // No dialog opened, so no password was asked for.
  EXPECT_EQ(host.openCount(), 0u);

  // Deleting the current profile signs it out and closes its session on the service.
  place(new ProfilesEditScreen("10001"));
  tap("profiles_edit_delete");
  ASSERT_TRUE(pumpUntil(clock, [&] {
    WidgetTester::pump();
    return first->authenticationStatus->loginState == LoginState::loggedOut;
  }));
  EXPECT_EQ(sessionsOf("10001"), 0u);
  // Deleting the current profile does not fall back to the other one: nobody is signed in
  // afterwards.
  EXPECT_FALSE(service.currentUser);
  ASSERT_EQ(settings->users.size(), 1u);
  EXPECT_EQ(settings->users[0], second);
  auto& after = place(new ProfilesScreen(false));
  EXPECT_EQ(after.cards().size(), 1u);
  test::writeSettledPng(GTK_WIDGET(window.gobj()), "account_simulator_profiles_after_delete");
}

}  // namespace
}  // namespace mensalo

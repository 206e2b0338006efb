/*
 * Drives the shell's frames by keyboard and compares the order in which Tab reaches the controls
 * with written-out lists of roles and names. Each test sets the window width and then the route,
 * because together they decide which frame and which stops are expected. The list of customer
 * destinations serves both the wide side panel and the narrow end drawer, so a new destination has
 * to be added once and then counts for both. After a key press that starts an action, the loop
 * runs before its result is read.
 */
#include <gdk/gdkkeysyms.h>
#include <gtkmm/button.h>

#include "tests/screens/shell/shell_fixture.h"

namespace mensalo::testing {
namespace {

using test::TabStop;
using test::WidgetTester;

std::vector<TabStop> named(const std::string& role, std::vector<std::string> names) {
  std::vector<TabStop> stops;
  for (auto& name : names)
    stops.push_back({role, std::move(name)});
  return stops;
}

// Keeps the order of the parts and of the stops inside them, since the expected list is compared
// as a sequence.
std::vector<TabStop> joined(std::vector<std::vector<TabStop>> parts) {
  std::vector<TabStop> all;
  for (auto& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The order is the expected Tab order, not just a set of names.
const std::vector<TabStop> kCustomerDrawer =
    named("push button", {"Dashboard", "Mein Essen", "News", "Benutzerprofile", "Kundendaten",
                          "Rechnungen", "Feedback", "Einstellungen", "Kontakt", "Hilfe", "Logout",
                          "Impressum", "Datenschutz", "Barrierefreiheitserklärung"});

bool selected(GtkWidget* widget) {
  // ATK hands out a new reference here, so the set is released below, after the answer has been
  // read from it.
  AtkStateSet* states = atk_object_ref_state_set(gtk_widget_get_accessible(widget));
  const bool result = atk_state_set_contains_state(states, ATK_STATE_SELECTED);
  g_object_unref(states);
  return result;
}

TEST_F(ShellFixture, SignedInWideFrameGoesFromTheAppBarThroughTheSidePanel) {
  current(kCustomer);
  resize(1280, 720);
  go("/login/calendar");
  ASSERT_NE(signedInFrame(), nullptr);
  EXPECT_TRUE(WidgetTester::hasTabStops(window.gobj(),
                                        joined({{{"push button", "zurück"},
                                                 {"push button", "Angemeldet als 4711"},
                                                 {"push button", "Keine Artikel im Warenkorb"}},
                                                kCustomerDrawer})));
  // The page shown is the side panel's current entry.
  AppDrawer* panel = drawer();
  ASSERT_NE(panel, nullptr);
  // Index 1 is the second destination, "Mein Essen", which belongs to the calendar route opened
  // above; every other entry must be unselected.
  for (std::size_t i = 0; i < panel->destinations().size(); ++i) {
    EXPECT_EQ(selected(GTK_WIDGET(panel->destinations()[i]->gobj())), i == 1) << i;
  }
}

TEST_F(ShellFixture, SignedInNarrowFrameReachesTheTabsAndTheDrawerByKeyboard) {
  current(kCustomer);
  // At 799 pixels the menu button and five tabs are expected in place of the side panel, and the
  // basket button is not among the stops.
  resize(799, 720);
  go("/login/calendar");
  ASSERT_NE(signedInFrame(), nullptr);
  EXPECT_TRUE(WidgetTester::hasTabStops(
      window.gobj(), joined({{{"push button", "zurück"},
                              {"push button", "Angemeldet als 4711"},
                              {"push button", "Menü"}},
                             named("push button", {"HOME", "ESSEN", "NEWS", "PROFIL", "HILFE"})})));
  for (GtkWidget* tab : WidgetTester::findAllByName(root(), "login_shell_tab")) {
    const std::string name = atk_object_get_name(gtk_widget_get_accessible(tab));
    EXPECT_EQ(selected(tab), name == "ESSEN") << name;
  }
  // The drawer opens from its button, holds the keyboard and gives it back when it closes.
  GtkWidget* button = find("shell_drawer_button");
  ASSERT_NE(button, nullptr);
  // The key press goes to the focused widget, so the button needs the focus first.
  gtk_widget_grab_focus(button);
  WidgetTester::pressKey(window.gobj(), GDK_KEY_Return);
  run(300);
  ASSERT_TRUE(signedInFrame()->scaffold().isEndDrawerOpen());
  // Only the drawer's entries may be listed: a stop of the frame behind it would show that the
  // drawer does not hold the keyboard.
  EXPECT_TRUE(WidgetTester::hasTabStops(window.gobj(), kCustomerDrawer));
  // A destination chosen by keyboard: the page changes and the drawer closes.
  for (int i = 0; i < 20 && WidgetTester::focusedStop(window.gobj()).name != "News"; ++i)
    WidgetTester::pressTab(window.gobj());
  // The search stops after 20 Tabs, more than the 14 entries of the drawer, so a missing entry
  // fails here instead of looping forever.
  ASSERT_EQ(WidgetTester::focusedStop(window.gobj()).name, "News");
  WidgetTester::pressKey(window.gobj(), GDK_KEY_space);
  run(300);
  EXPECT_EQ(location(), "/login/news");
  EXPECT_FALSE(signedInFrame()->scaffold().isEndDrawerOpen());
  // Without a focused widget, a keyboard user would have lost their place once the drawer closed.
  EXPECT_NE(gtk_window_get_focus(window.gobj()), nullptr);
}

TEST_F(ShellFixture, SigningOutWorksByKeyboardAlone) {
  auto user = signedInCustomer();
  service.currentUser = user;
  settings->users.push_back(user);
  resize(1280, 720);
  go("/login/calendar");
  ASSERT_NE(signedInFrame(), nullptr);
  // "Logout" is the 14th stop, after three in the app bar and ten in the panel, so 30 Tabs cover
  // more than a full round of 17.
  for (int i = 0; i < 30 && WidgetTester::focusedStop(window.gobj()).name != "Logout"; ++i)
    WidgetTester::pressTab(window.gobj());
  ASSERT_EQ(WidgetTester::focusedStop(window.gobj()).name, "Logout");
  WidgetTester::pressKey(window.gobj(), GDK_KEY_Return);
  run(2000);
  EXPECT_EQ(service.currentUser, nullptr);
  EXPECT_EQ(location(), "/login");
}

TEST_F(ShellFixture, SignedOutFrameNamesItsBackButtonAndSidePanel) {
  resize(1280, 720);
  go("/logout/help");
  EXPECT_TRUE(WidgetTester::hasTabStops(
      window.gobj(),
      joined({{{"push button", "zurück"}},
              named("push button", {"Login", "Registrierung", "Benutzerprofile", "Kontakt", "Hilfe",
                                    "Einstellungen", "Impressum", "Datenschutz",
                                    "Barrierefreiheitserklärung"})})));
}

}  // namespace
}  // namespace mensalo::testing

/*
 * Drives the login screen with Tab, Return and Escape and reads back the tab stops, the focused
 * control and what ATK exposes. Two profiles go into the settings before a test calls start(),
 * which shows the window; whatever else shapes the first view, such as the tenant or
 * versionAnswer, is also set before that call. The drawer and dialog tests then open something,
 * let the virtual clock run, and check that the focus comes back to the control they started from.
 */
#include <gdk/gdkkeysyms.h>

#include <algorithm>

#include "src/screens/shell/app_scaffold.h"
#include "tests/screens/login/login_screen_fixture.h"

namespace mensalo::testing {
namespace {

using test::TabStop;
using test::WidgetTester;

class LoginScreenKeyboard : public LoginScreenFixture {
 protected:
  void SetUp() override {
    settings->users.push_back(namedProfile(kCustomer, "Anna", "Schmidt", "Klasse 4b"));
    settings->users.push_back(profile(kSecond, std::nullopt));
  }
  GtkWindow* win() { return window.gobj(); }
};

// Serves both the permanent column of the wide layout and the opened drawer of the narrow one, so
// a changed entry shows up in both tests.
const std::vector<TabStop> kDrawerStops = {
    {"push button", "Login"},
    {"push button", "Registrierung"},
    {"push button", "Benutzerprofile"},
    {"push button", "Kontakt"},
    {"push button", "Hilfe"},
    {"push button", "Einstellungen"},
    {"push button", "Impressum"},
    {"push button", "Datenschutz"},
    {"push button", "Barrierefreiheitserklärung"},
};
// The two trailing blanks in "4712  " belong to the accessible name of the profile without a
// contact name; the tests below compare them too.
const std::vector<TabStop> kCardAndFooterStops = {
    {"push button", "Anna Schmidt Klasse 4b"},    {"push button", "4712  "},
    {"push button", "Neuen Benutzer hinzufügen"}, {"push button", "Hilfeseite öffnen"},
    {"push button", "Kontaktseite öffnen"},
};

std::vector<TabStop> joined(std::vector<TabStop> a, const std::vector<TabStop>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(LoginScreenKeyboard, WideLayoutGoesFromTheMenuColumnToTheCardsAndTheFooter) {
  start("/login", 1280, 720);
  EXPECT_TRUE(WidgetTester::hasTabStops(win(), joined(kDrawerStops, kCardAndFooterStops)));
  // The page shown is the drawer's current entry for assistive technology too.
  GtkWidget* login = find("app_drawer_destination");
  ASSERT_NE(login, nullptr);
  // ATK hands out a new reference to the state set, hence the unref at the end.
  AtkStateSet* states = atk_object_ref_state_set(gtk_widget_get_accessible(login));
  EXPECT_TRUE(atk_state_set_contains_state(states, ATK_STATE_SELECTED));
  g_object_unref(states);
}

TEST_F(LoginScreenKeyboard, NarrowLayoutOpensTheDrawerByKeyboardAndKeepsTheFocusInIt) {
  // start() reads the tenant for the theme and the provider, so it has to be set first.
  tenant = Tenant::plattora;
  start("/login", 700, 720);
  EXPECT_TRUE(
      WidgetTester::hasTabStops(win(), joined({{"push button", "MENÜ"}}, kCardAndFooterStops)));
  // To the menu button, and open the drawer with Enter.
  for (int i = 0; i < 8 && WidgetTester::focusedStop(win()).name != "MENÜ"; ++i)
    WidgetTester::pressTab(win());
  // The loop gives up after eight Tabs. Without this check Return would go to whatever control has
  // the focus then.
  ASSERT_EQ(WidgetTester::focusedStop(win()).name, "MENÜ");
  WidgetTester::pressKey(win(), GDK_KEY_Return);
  run(300);
  ASSERT_TRUE(screen()->scaffold().isEndDrawerOpen());
  EXPECT_EQ(WidgetTester::focusedStop(win()).name, "Login");
  // The menu button, the cards and the footer are missing from this list: Tab must stay within the
  // open drawer.
  EXPECT_TRUE(WidgetTester::hasTabStops(win(), kDrawerStops));
  // Behind the open drawer nothing is there for assistive technology.
  const auto names = WidgetTester::shownAccessibleNames(root());
  EXPECT_EQ(std::count(names.begin(), names.end(), "Anna Schmidt Klasse 4b"), 0);
  WidgetTester::pressKey(win(), GDK_KEY_Escape);
  run(300);
  EXPECT_FALSE(screen()->scaffold().isEndDrawerOpen());
  EXPECT_EQ(WidgetTester::focusedStop(win()).name, "MENÜ");
}

TEST_F(LoginScreenKeyboard, AProfileCardSignsInWithEnter) {
  start("/login", 1280, 720);
  for (int i = 0; i < 20 && WidgetTester::focusedStop(win()).name != "4712  "; ++i)
    WidgetTester::pressTab(win());
  ASSERT_EQ(WidgetTester::focusedStop(win()).name, "4712  ");
  WidgetTester::pressKey(win(), GDK_KEY_Return);
  ASSERT_NE(dialog(), nullptr);
  // The password field of the stored profile has the focus; Escape gives it back to the card.
  EXPECT_TRUE(gtk_widget_is_focus(find("login_dialog_password")));
  WidgetTester::pressKey(win(), GDK_KEY_Escape);
  run();
  EXPECT_EQ(host.openCount(), 0u);
  EXPECT_EQ(WidgetTester::focusedStop(win()).name, "4712  ");
}

// The control a failed sign-in was started from: a stored profile's card (by keyboard or pointer),
// the add-user card or the footer's add-user button.
struct StarterCase {
  const char* name;
  bool stored;
  bool pointer;
  const char* focused;
};

void PrintTo(const StarterCase& c, std::ostream* os) {
  *os << c.name;
}

class LoginScreenFocusReturn : public LoginScreenKeyboard,
                               public ::testing::WithParamInterface<StarterCase> {};

TEST_P(LoginScreenFocusReturn, AfterAFailedSignInTheFocusGoesBackToTheControlThatStartedIt) {
  const StarterCase& c = GetParam();
  // SetUp has already added the profiles, so they are removed here, before start() builds the
  // screen.
  if (!c.stored) settings->users.clear();
  start("/login", 1280, 720);
  GtkWidget* starter = c.stored    ? findAll("login_profile_card").at(1)
                       : c.pointer ? footerButton("login_footer_add_user")
                                   : find("login_add_user_card");
  ASSERT_NE(starter, nullptr);
  if (c.pointer) {
    tap(starter);
  } else {
    gtk_widget_grab_focus(starter);
    WidgetTester::pressKey(win(), GDK_KEY_Return);
    run();
  }
  ASSERT_NE(dialog(), nullptr);
  // A stored profile's dialog already knows its user; only the other cases need a user name.
  if (!c.stored) WidgetTester::typeText(find("login_dialog_username"), kCustomer);
  WidgetTester::typeText(find("login_dialog_password"), "Wrong-Pass-0");
  WidgetTester::pressKey(win(), GDK_KEY_Return);
  run(500);
  // Escape below has to close the dialog that returned after the failure. If none were there, the
  // focus check would not test the way back from it.
  ASSERT_NE(dialog(), nullptr) << "the dialog did not come back";
  WidgetTester::pressKey(win(), GDK_KEY_Escape);
  run();
  EXPECT_EQ(host.openCount(), 0u);
  EXPECT_EQ(WidgetTester::focusedStop(win()).name, c.focused);
}

INSTANTIATE_TEST_SUITE_P(
    All, LoginScreenFocusReturn,
    ::testing::Values(StarterCase{"stored_card", true, false, "4712  "},
                      StarterCase{"stored_card_clicked", true, true, "4712  "},
                      StarterCase{"add_user_card", false, false,
                                  "Benutzer hinzufügen Login mit Kundennummer und Passwort"},
                      StarterCase{"footer_button", false, true, "Neuen Benutzer hinzufügen"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginScreenKeyboard, FailedCheckIsAnAlertAndItsRetryShowsTheLoaderForAMoment) {
  versionAnswer = Json{{"success", false}};
  start("/login", 1280, 720);
  GtkWidget* card = find("login_version_card");
  ASSERT_NE(card, nullptr);
  AtkObject* alert = gtk_widget_get_accessible(card);
  EXPECT_EQ(atk_object_get_role(alert), ATK_ROLE_ALERT);
  EXPECT_STREQ(atk_object_get_name(alert),
               "Ein unbekannter Netzwerkfehler ist aufgetreten. Bitte versuchen Sie es später "
               "erneut.");
  // The failure answers at once; the retry still shows that it is trying.
  click(find("login_version_retry"));
  // One call comes from start(), the other from the retry.
  EXPECT_EQ(versionCalls.size(), 2u);
  // click() has already run 50 ms, so the loader is checked at 50 plus half of kRetryLoaderMs.
  // That is still within the loader's time only if the constant is above 100.
  run(LoginScreen::kRetryLoaderMs / 2);
  EXPECT_TRUE(shown("login_version_loader"));
  EXPECT_FALSE(shown("login_version_card"));
  // Now 50 plus one and a half times kRetryLoaderMs have passed, so the card must be back.
  run(LoginScreen::kRetryLoaderMs);
  EXPECT_FALSE(shown("login_version_loader"));
  EXPECT_TRUE(shown("login_version_card"));
}

TEST_F(LoginScreenKeyboard, TheCoveredMigrationViewIsNotExposed) {
  start("/login", 1280, 720);
  ASSERT_NE(find("login_migration_web_view"), nullptr);
  const auto names = WidgetTester::shownAccessibleNames(root());
  EXPECT_EQ(std::count(names.begin(), names.end(), "Plattform nicht unterstützt"), 0);
  // Shows that the list of names is filled, so that the zero above means hidden and not empty.
  EXPECT_GT(std::count(names.begin(), names.end(), "Anna Schmidt Klasse 4b"), 0);
}

}  // namespace
}  // namespace mensalo::testing

/*
 * Walks the login dialog with the keyboard alone and looks at what assistive technology is told
 * about it. Keys are sent to the window and not to a field, so text arrives where it should only
 * while the focus is right. The expected tab stops are pairs of role and accessible name, which
 * ties the walking order to the spoken names. The last test reads role, state, label relation and
 * children straight from the accessibility objects.
 */
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include "tests/screens/login/login_dialog_fixture.h"

namespace mensalo {
namespace {

using test::TabStop;
using test::WidgetTester;
using testing::LoginDialogFixture;

class LoginDialogKeyboard : public LoginDialogFixture {};

// The order counts, and so does the length: the round trip below presses Tab once per entry. A
// control added to the dialog needs an entry here, or that round ends on another widget.
const std::vector<TabStop> kNewProfileStops = {
    {"push button", "Schließen"},
    {"text", "Kundennummer"},
    {"password text", "Passwort / PIN"},
    {"toggle button", "Passwort / PIN anzeigen"},
    {"toggle button", "Passwort merken (bis Logout)"},
    {"push button", "Zugangsdaten vergessen"},
    {"push button", "ABBRECHEN"},
    {"push button", "LOGIN"},
};

TEST_F(LoginDialogKeyboard, TabGoesRoundEveryControlOfTheDialogInReadingOrder) {
  open();
  ASSERT_NE(dialog(), nullptr);
  // The dialog opens with the focus in its first field.
  EXPECT_TRUE(gtk_widget_is_focus(find("login_dialog_username")));
  EXPECT_TRUE(WidgetTester::hasTabStops(window.gobj(), kNewProfileStops));
}

TEST_F(LoginDialogKeyboard, AfterAFullRoundTypingStillLandsInTheField) {
  open();
  // Eight stops and eight presses lead back to the field where the dialog put the focus at the
  // start.
  for (std::size_t i = 0; i < kNewProfileStops.size(); ++i)
    WidgetTester::pressTab(window.gobj(), true);
  ASSERT_TRUE(gtk_widget_is_focus(find("login_dialog_username")));
  // The keys spell 4711, which is the customer number compared below.
  for (guint key : {GDK_KEY_4, GDK_KEY_7, GDK_KEY_1, GDK_KEY_1})
    WidgetTester::pressKey(window.gobj(), key);
  EXPECT_EQ(entryText("login_dialog_username"), kCustomer);
}

TEST_F(LoginDialogKeyboard, SignInWorksByKeyboardAlone) {
  auto result = open();
  // No field is focused first: the dialog itself opens with the focus in the customer number.
  for (guint key : {GDK_KEY_4, GDK_KEY_7, GDK_KEY_1, GDK_KEY_1})
    WidgetTester::pressKey(window.gobj(), key);
  WidgetTester::pressTab(window.gobj());
  // Goes byte by byte, so it suits a password of plain ASCII characters. The cast keeps a byte
  // from being widened as a negative number.
  for (const char* c = kCustomerPassword; *c != '\0'; ++c)
    WidgetTester::pressKey(window.gobj(), gdk_unicode_to_keyval(static_cast<guchar>(*c)));
  EXPECT_EQ(entryText("login_dialog_password"), kCustomerPassword);
  // Tab on to the login button and press it with Space.
  for (int i = 0; i < 10 && WidgetTester::focusedStop(window.gobj()).name != "LOGIN"; ++i)
    WidgetTester::pressTab(window.gobj());
  ASSERT_EQ(WidgetTester::focusedStop(window.gobj()).name, "LOGIN");
  WidgetTester::pressKey(window.gobj(), GDK_KEY_space);
  run(300);
  // The future has to be ready before its value is read.
  ASSERT_TRUE(result.isReady());
  ASSERT_NE(result.value(), nullptr);
  EXPECT_EQ(result.value()->authenticationStatus->loginState, LoginState::loggedIn);
}

TEST_F(LoginDialogKeyboard, StoredProfileAndRecoveryStepsAreWalkedToo) {
  // A stored profile already has its number, so that field is not among the stops and the focus
  // starts in the password.
  open(profile(kCustomer, std::nullopt));
  EXPECT_TRUE(gtk_widget_is_focus(find("login_dialog_password")));
  EXPECT_TRUE(
      WidgetTester::hasTabStops(window.gobj(), {{"push button", "Schließen"},
                                                {"password text", "Passwort / PIN"},
                                                {"toggle button", "Passwort / PIN anzeigen"},
                                                {"toggle button", "Passwort merken (bis Logout)"},
                                                {"push button", "Zugangsdaten vergessen"},
                                                {"push button", "ABBRECHEN"},
                                                {"push button", "LOGIN"}}));
  click("login_dialog_recovery_link");
  EXPECT_TRUE(WidgetTester::hasTabStops(window.gobj(), {{"push button", "Schließen"},
                                                        {"push button", "Passwort vergessen"},
                                                        {"push button", "Kundennummer vergessen"},
                                                        {"push button", "Zurück zum Login"}}));
}

TEST_F(LoginDialogKeyboard, TheDialogIsAModalDialogNamedByItsTitleWithItsControlsNamed) {
  open();
  GtkWidget* slot = find("dialog_slot");
  ASSERT_NE(slot, nullptr);
  AtkObject* layer = gtk_widget_get_accessible(slot);
  EXPECT_EQ(atk_object_get_role(layer), ATK_ROLE_DIALOG);
  EXPECT_STREQ(atk_object_get_name(layer), "Benutzer hinzufügen");
  // ATK hands out a new reference here, as it does for the relation set and the child below, so
  // each is released after use. The objects from gtk_widget_get_accessible are borrowed and are
  // not released.
  AtkStateSet* states = atk_object_ref_state_set(layer);
  EXPECT_TRUE(atk_state_set_contains_state(states, ATK_STATE_MODAL));
  g_object_unref(states);
  // The customer number field is labelled by its visible caption.
  AtkObject* field = gtk_widget_get_accessible(find("login_dialog_username"));
  AtkRelationSet* relations = atk_object_ref_relation_set(field);
  EXPECT_TRUE(atk_relation_set_contains(relations, ATK_RELATION_LABELLED_BY));
  g_object_unref(relations);
  // The page behind the dialog is hidden from assistive technology.
  AtkObject* host = gtk_widget_get_accessible(GTK_WIDGET(this->host.gobj()));
  // Checked before child 0 is fetched. A count of one means the dialog layer is all that is
  // exposed, with the page left out.
  ASSERT_EQ(atk_object_get_n_accessible_children(host), 1);
  AtkObject* only = atk_object_ref_accessible_child(host, 0);
  EXPECT_EQ(only, layer);
  g_object_unref(only);
}

}  // namespace
}  // namespace mensalo

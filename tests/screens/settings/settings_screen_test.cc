/*
 * Operates the settings screen signed in and signed out and checks that its switches, the settings
 * record, the saved text and the calls to the server agree. The fixture places the screen in a
 * window with a faked router and storage; a test flips or taps an entry, runs the main loop and
 * reads the outcome. Replies can be refused or held back, which shows the state between a tap and
 * its answer. The last tests delete all settings, with working and with failing storage.
 */
#include <gtest/gtest.h>

#include "src/models/cart.h"
#include "src/screens/cart/cart_order_dialog.h"
#include "src/screens/settings/setting_language_screen.h"
#include "src/screens/settings/settings_delete_dialog.h"
#include "src/screens/settings/settings_screen.h"
#include "src/screens/settings/theme_mode_dialog.h"
#include "src/services/calendar_service.h"
#include "tests/screens/support/account_fixture.h"
#include "tests/services/calendar/calendar_service_test_access.h"

namespace mensalo {
namespace {

using test::WidgetTester;
using testing::AccountFixture;

TEST(SettingLanguage, TheSystemLanguageIsTheFirstSupportedPreferredOne) {
  struct Case {
    std::vector<Locale> preferred;
    const char* code;
  };
  // The order of preference counts, but only among supported languages: "tr" before "de" gives
  // "de". Alone, "tr" is still returned as it stands. The older code "iw" becomes "he", and an
  // empty list falls back to "en".
  const Case cases[] = {
      {{{"tr", "", "TR"}, {"de", "", "AT"}}, "de"},
      {{{"fr", "", "CH"}, {"de", "", ""}}, "fr"},
      {{{"tr", "", "TR"}}, "tr"},
      {{{"iw", "", "IL"}}, "he"},
      {{{"uk", "", "UA"}}, "uk"},
      {{}, "en"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SettingLanguageScreen::systemLanguageCode(c.preferred), c.code) << c.code;
  }
}

class SettingsScreenTest : public AccountFixture {
 public:
  // Members are constructed before this body runs, so the provider receives the address of a
  // finished calendar service.
  SettingsScreenTest() { provider().calendarService = &calendar; }

  // Only the flag for cancellations is on. The differing values let a test notice when a switch
  // shows, or a call sends, the wrong flag. It is called before the screen is placed, which then
  // reads these values.
  std::shared_ptr<User> customerWithMails() {
    auto user = signedInCustomer();
    settings->users = {user};
    user->client->enableOrderConfirmationMailForOrders = false;
    user->client->enableOrderConfirmationMailForCancellations = true;
    user->client->enableOrderConfirmationMailForChanges = false;
    return user;
  }
  // False means either off or not found, so a negative check with this says nothing about the
  // switch being there.
  bool switchOn(const std::string& name) {
    GtkWidget* w = find(name + "_switch");
    return w != nullptr && gtk_switch_get_active(GTK_SWITCH(w));
  }
  // Sets the opposite of what the switch shows. It goes through the property, so it also moves a
  // switch that is insensitive to the user. A failed assertion here leaves only this helper, not
  // the calling test.
  void flip(const std::string& name) {
    GtkWidget* w = find(name + "_switch");
    ASSERT_NE(w, nullptr) << name;
    gtk_switch_set_active(GTK_SWITCH(w), !gtk_switch_get_active(GTK_SWITCH(w)));
    run();
  }

  CalendarService calendar{service};
};

TEST_F(SettingsScreenTest, SignedOutShowsOnlyWhatNeedsNoCustomer) {
  place(new SettingsScreen(false));
  for (const char* name : {"settings_theme_mode", "settings_service_modal_reset",
                           "settings_language", "settings_delete"}) {
    EXPECT_TRUE(shown(name)) << name;
  }
  // These must be absent from the widget tree, not merely hidden, hence find() where the loop
  // above uses shown().
  for (const char* name :
       {"settings_biometrics", "settings_push", "settings_mail_orders",
        "settings_mail_cancellations", "settings_mail_changes", "settings_order_without_cart",
        "settings_cart_hint", "card_button_change_password"}) {
    EXPECT_FALSE(find(name)) << name;
  }
  test::writeSettledPng(root(), "settings_screen_signed_out");
}

TEST_F(SettingsScreenTest, SignedInShowsEveryEntry) {
  customerWithMails();
  place(new SettingsScreen(true));
  for (const char* name :
       {"settings_biometrics", "settings_theme_mode", "settings_push", "settings_mail_orders",
        "settings_mail_cancellations", "settings_mail_changes", "settings_order_without_cart",
        "settings_cart_hint", "settings_service_modal_reset", "card_button_change_password",
        "settings_language", "settings_delete"}) {
    // Only presence is checked here, because not every entry fits in the window at its first size.
    // The window is made 1400 high further down so that the picture can show more of the list.
    EXPECT_TRUE(find(name)) << name;
  }
  EXPECT_TRUE(switchOn("settings_mail_cancellations"));
  EXPECT_FALSE(switchOn("settings_mail_orders"));
  WidgetTester::resize(window.gobj(), 900, 1400);
  test::writeSettledPng(root(), "settings_screen_light");
}

TEST_F(SettingsScreenTest, OrderWithoutCartWithAnEmptyAndAFullCart) {
  customerWithMails();
  auto& screen = place(new SettingsScreen(true));
  // Empty cart: at once, and the cart hint goes off.
  CalendarServiceTestAccess::setCartSilently(calendar, Cart{});
  flip("settings_order_without_cart");
  EXPECT_TRUE(settings->orderWithoutCart);
  EXPECT_FALSE(settings->cartHint);
  // While ordering without a cart is on, the hint is both off and locked. Switching the mode off
  // again turns the hint back on.
  EXPECT_FALSE(gtk_widget_get_sensitive(find("settings_cart_hint_switch")));
  flip("settings_order_without_cart");
  EXPECT_FALSE(settings->orderWithoutCart);
  EXPECT_TRUE(settings->cartHint);

  // Two default entries are enough, since the question depends only on the cart not being empty
  // and the order itself is answered below.
  CalendarServiceTestAccess::setCartSilently(calendar, Cart{.entries = std::vector<CartEntry>(2)});
  int ordered = 0;
  bool orderFails = false;
  // The flag is captured by reference and read when the call arrives, so each case chooses the
  // outcome by setting it beforehand. Refused orders are counted as well.
  answer("order.caller.cart", [&](const Ctx&, Reply r) {
    ++ordered;
    if (orderFails) {
      r->error("wamp.error.runtime_error");
    } else {
      r->result();
    }
  });
  // The cart's own order question answers: its proceed button ("Kostenpflichtig bestellen"),
  // its cancel button, or Escape.
  struct Case {
    const char* button;  // null: dismissed with Escape
    bool orderFails;
    bool switched;
    int orders;
  };
  // Escape and cancel order nothing and leave the mode off. A refused order makes one call yet
  // also leaves it off; only the accepted order switches it on.
  const Case cases[] = {
      {nullptr, false, false, 0},
      {"cart_order_dialog_cancel", false, false, 0},
      {"default_dialog_submit", true, false, 1},
      {"default_dialog_submit", false, true, 1},
  };
  for (const auto& c : cases) {
    const std::string label = c.button ? c.button : "Escape";
    orderFails = c.orderFails;
    ordered = 0;
    settings->orderWithoutCart = false;
    settings->cartHint = true;
    // The record was reset behind the screen's back. flip() inverts what the switch shows, so the
    // screen has to read the record again first.
    screen.rebuild();
    run();
    flip("settings_order_without_cart");
    // Nothing is ordered while the question is open.
    ASSERT_EQ(topName(), CartOrderDialog::kName) << label;
    EXPECT_EQ(ordered, 0) << label;
    EXPECT_NE(WidgetTester::findByText(root(), "KOSTENPFLICHTIG BESTELLEN"), nullptr);
    if (c.button == nullptr) {
      WidgetTester::pressKey(window.gobj(), GDK_KEY_Escape);
    } else {
      GtkWidget* button = find(c.button);
      ASSERT_NE(button, nullptr) << label;
      WidgetTester::click(button);
    }
    run(200);
    // Any dialog still open after the answer is closed, so that the next case starts on the bare
    // screen.
    while (host.openCount() > 0)
      host.popTop();
    run();
    EXPECT_EQ(ordered, c.orders) << label << c.orderFails;
    EXPECT_EQ(settings->orderWithoutCart, c.switched) << label << c.orderFails;
    // flip() has already moved the switch, so in the first three cases it must have sprung back,
    // in step with the setting.
    EXPECT_EQ(switchOn("settings_order_without_cart"), c.switched);
    EXPECT_EQ(settings->cartHint, !c.switched);
  }
}

TEST_F(SettingsScreenTest, MailSwitchesSendOneCallAtATimeAndAFailureRollsBackItsOwnFlag) {
  auto user = customerWithMails();
  // The handler only stores the replies. A call therefore keeps running until the test answers it
  // through held, which makes the state in between observable.
  std::vector<Reply> held;
  answer("set.caller.order.confirmation.mail.settings",
         [&](const Ctx&, Reply r) { held.push_back(r); });
  auto& screen = place(new SettingsScreen(true));
  flip("settings_mail_orders");
  EXPECT_TRUE(switchOn("settings_mail_orders"));
  EXPECT_TRUE(screen.mailCallRunning());
  // A second quick toggle while the first call runs is not taken.
  EXPECT_FALSE(gtk_widget_get_sensitive(find("settings_mail_changes_switch")));
  // Calls the screen directly, past the locked switch. One held reply afterwards proves that the
  // screen itself refuses a second call and does not rely on the widget being insensitive.
  screen.setMail(SettingsScreen::Mail::changes, true);
  run();
  EXPECT_FALSE(switchOn("settings_mail_changes"));
  ASSERT_EQ(held.size(), 1u);
  // Each call carries all three flags: the changed one with its new value, the others as they are,
  // so here true, true, false.
  const Json& sent = lastKwargs["set.caller.order.confirmation.mail.settings"];
  EXPECT_EQ(sent["enableOrderConfirmationMailForOrders"], true);
  EXPECT_EQ(sent["enableOrderConfirmationMailForCancellations"], true);
  EXPECT_EQ(sent["enableOrderConfirmationMailForChanges"], false);

  // The refusal's own text reaches the user. Only the flag for orders goes back to false; the one
  // for cancellations keeps its true.
  held[0]->error("mensalo.error.refused", Json::array(), {{"userMessage", "Gerade nicht."}});
  run();
  EXPECT_FALSE(screen.mailCallRunning());
  EXPECT_EQ(alertMessage(), "Gerade nicht.");
  EXPECT_FALSE(switchOn("settings_mail_orders"));
  EXPECT_TRUE(switchOn("settings_mail_cancellations"));
  EXPECT_EQ(user->client->enableOrderConfirmationMailForOrders, false);
  closeAlert();

  // A new call going out here shows that the failure released the lock.
  flip("settings_mail_changes");
  ASSERT_EQ(held.size(), 2u);
  held[1]->result();
  run();
  EXPECT_TRUE(switchOn("settings_mail_changes"));
  EXPECT_EQ(user->client->enableOrderConfirmationMailForChanges, true);
  EXPECT_TRUE(gtk_widget_get_sensitive(find("settings_mail_orders_switch")));
}

TEST_F(SettingsScreenTest, BiometricsAndPushSpringBackOnThisDesktop) {
  customerWithMails();
  place(new SettingsScreen(true));
  // The switch moves first and is corrected after the attempt fails, so the loop runs for a while
  // before the checks. The setting must never end up on without the feature behind it.
  flip("settings_biometrics");
  run(200);
  EXPECT_FALSE(settings->enableBiometrics);
  EXPECT_FALSE(switchOn("settings_biometrics"));
  EXPECT_EQ(alertMessage(),
            lookupAppLocalizations("de")->screen_settings_error_message_biometric_login());
  closeAlert();
  flip("settings_push");
  run(200);
  EXPECT_FALSE(switchOn("settings_push"));
  EXPECT_FALSE(settings->isPushNotificationEnabledFor(service.currentUser.get()));
  EXPECT_NE(alertMessage(), "");
}

TEST_F(SettingsScreenTest, ThemeModeIsStoredAndHiddenNoticesComeBack) {
  place(new SettingsScreen(false));
  EXPECT_EQ(labelText("settings_theme_mode_label"), "System");
  tap("settings_theme_mode");
  ASSERT_EQ(topName(), ThemeModeDialog::kName);
  EXPECT_TRUE(find("settings_theme_mode_selected"));
  test::writeSettledPng(root(), "settings_theme_mode_dialog");
  tap("settings_theme_mode_dark");
  // Choosing an entry closes the dialog and saves at once, with no confirming step. The saved text
  // is checked along with the record, since a change in memory alone would be lost.
  EXPECT_EQ(host.openCount(), 0u);
  EXPECT_EQ(settings->themeMode, "dark");
  EXPECT_EQ(Json::parse(savedText())["themeMode"], "dark");
  EXPECT_EQ(labelText("settings_theme_mode_label"),
            lookupAppLocalizations("de")->screen_settings_theme_mode_dark());

  // The hashes are put straight into the record. The reset has to empty the record, write it out
  // and tell the user.
  settings->hiddenServiceModalHashes = {"a1", "b2"};
  tap("settings_service_modal_reset");
  run();
  EXPECT_TRUE(settings->hiddenServiceModalHashes.empty());
  EXPECT_TRUE(Json::parse(savedText())["hiddenServiceModalHashes"].empty());
  EXPECT_NE(alertMessage(), "");
}

TEST_F(SettingsScreenTest, DeletingEverythingKeepsTheInstallationAndSignsEveryoneOut) {
  auto user = customerWithMails();
  settings->themeMode = "dark";
  auto& screen = place(new SettingsScreen(true));
  // By keyboard, as the entry is below the fold.
  press("settings_delete");
  ASSERT_EQ(topName(), SettingsDeleteDialog::kName);
  test::writeSettledPng(root(), "settings_delete_dialog");
  // Cancelling comes first, to show that opening the question removes nothing.
  click("settings_delete_dialog_cancel");
  EXPECT_EQ(settings->users.size(), 1u);

  press("settings_delete");
  click("settings_delete_dialog_delete");
  run(2000);
  EXPECT_EQ(router->sessionCount(), 0u);
  EXPECT_FALSE(service.currentUser);
  auto saved = Json::parse(savedText());
  // The installation's identifier is the one value that has to survive; users and the theme are
  // gone. The theme may be missing from the saved text or be null, both count as deleted.
  EXPECT_EQ(saved["installationUuid"], "install-1");
  EXPECT_TRUE(saved["users"].empty());
  EXPECT_FALSE(saved.contains("themeMode") && !saved["themeMode"].is_null()) << saved.dump();
  // The screen works on the new record; a save of the old one brings nothing back.
  EXPECT_EQ(alertMessage(), "");
  EXPECT_TRUE(screen.builds() > 1);
  // This pointer still leads to the record from before the deletion. Saving it with the user put
  // back imitates a save that arrives late, and it must not bring the account back into the
  // storage.
  settings->users.push_back(user);
  await(settingsService.saveSettings(settings));
  EXPECT_TRUE(Json::parse(savedText())["users"].empty());
}

TEST_F(SettingsScreenTest, AFailedDeletionIsReportedAndStillSignsEveryoneOut) {
  customerWithMails();
  place(new SettingsScreen(true));
  // Set only after the screen stands, so the deletion is what meets the failing storage. Signing
  // out must not depend on the write: the sessions end even though the user is told that the
  // settings remain.
  storage.failWrites = true;
  press("settings_delete");
  click("settings_delete_dialog_delete");
  run(2000);
  EXPECT_EQ(alertMessage(), "Die Einstellungen konnten nicht gelöscht werden.");
  EXPECT_EQ(router->sessionCount(), 0u);
  EXPECT_FALSE(service.currentUser);
}

}  // namespace
}  // namespace mensalo

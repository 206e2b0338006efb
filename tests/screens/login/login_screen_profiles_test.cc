/*
 * Drives the login screen's profile cards, add-user card and footer buttons by taps and clicks,
 * and checks the result in the widgets, the dialog, the router and the stored users. Tests put
 * their profiles into settings->users before start() and then look widgets up by name. Where the
 * middle of a sign-in matters, the test keeps the reply to the client request and later ends it
 * with an error.
 */
#include "tests/screens/login/login_screen_fixture.h"

namespace mensalo::testing {
namespace {

using test::WidgetTester;

class LoginScreenProfiles : public LoginScreenFixture {
 protected:
  // Searches afresh on each call, so a call after run() finds the card that stands there now. An
  // index past the end gives nullptr, which a test can assert on.
  GtkWidget* card(std::size_t index) {
    auto cards = findAll("login_profile_card");
    return index < cards.size() ? cards[index] : nullptr;
  }
};

TEST_F(LoginScreenProfiles, ShowsEachStoredProfileInOrderAndNoAddUserCard) {
  settings->users.push_back(namedProfile(kCustomer, "Anna", "Schmidt", "Klasse 4b"));
  settings->users.push_back(profile(kSecond, std::nullopt));  // no client record
  settings->users.push_back(namedProfile(kThird, std::nullopt, "Ohnevorname", std::nullopt));
  settings->users.push_back(std::make_shared<User>());  // without a customer number: skipped
  start();
  // Four users give three titles. With a first name the title is the full name; without one it is
  // the customer number, a space and the surname, which leaves a trailing space in "4712 " where
  // there is no client record.
  EXPECT_EQ(profileTitles(),
            (std::vector<std::string>{"Anna Schmidt", "4712 ", "4713 Ohnevorname"}));
  EXPECT_FALSE(shown("login_add_user_card"));
  EXPECT_TRUE(textShown("Klasse 4b"));
  GtkWidget* first = card(0);
  ASSERT_NE(first, nullptr);
  // The accessible name joins title and subtitle with a space, so a screen reader gets both lines
  // of the card at once.
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(first)), "Anna Schmidt Klasse 4b");
  EXPECT_NE(WidgetTester::findByName(first, "login_profile_icon"), nullptr);
}

TEST_F(LoginScreenProfiles, ATitleWithoutSubtitleStandsCentredBesideTheAvatar) {
  settings->users.push_back(namedProfile(kCustomer, "Anna", "Schmidt", "Klasse 4b"));
  settings->users.push_back(profile(kSecond, std::nullopt));
  start();
  // Measures the vertical middle in the card's own coordinates, so the card's place in the list
  // drops out. Dividing by 2.0 keeps half pixels: y 10 and height 25 give 22.5.
  auto centre = [&](GtkWidget* widget, GtkWidget* card) {
    GdkRectangle b = test::boundsIn(widget, card);
    return b.y + b.height / 2.0;
  };
  for (std::size_t i = 0; i < 2; ++i) {
    GtkWidget* c = card(i);
    ASSERT_NE(c, nullptr);
    GtkWidget* title = WidgetTester::findByName(c, "login_card_title");
    GtkWidget* avatar = WidgetTester::findByName(c, "login_profile_avatar");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(avatar, nullptr);
    if (i == 0) {
      // With a subtitle the two lines together are centred; the title sits above the centre.
      EXPECT_LT(centre(title, c), centre(avatar, c) - 4);
    } else {
      // The tolerance of 2 stays below the distance of 4 asked for above, so the two layouts can't
      // be mistaken for each other: a title 3 pixels too high fails both checks.
      EXPECT_NEAR(centre(title, c), centre(avatar, c), 2);
    }
  }
}

TEST_F(LoginScreenProfiles, RememberedProfileSignsInWithoutDialog) {
  // The stored key of the customer, as a first sign-in left it.
  auto user = profile(kCustomer, AuthenticationService::storedKey(kCustomerPassword, kCustomerSalt),
                      kCustomerSalt);
  settings->users.push_back(user);
  start();
  ASSERT_EQ(profileTitles().size(), 1u);
  // Comes before the tap, so that the statuses of this sign-in are there to read afterwards.
  follow(user);
  tap(card(0));
  run(500);
  EXPECT_EQ(host.openCount(), 0u);
  // An ASSERT, because back() on an empty container in the next check would be undefined.
  ASSERT_FALSE(statuses[kCustomer].empty());
  EXPECT_EQ(statuses[kCustomer].back(), "loggedIn");
  EXPECT_EQ(service.currentUser, user);
  // The card follows the status: no progress once the sign-in is over.
  EXPECT_EQ(find("login_profile_progress"), nullptr);
  EXPECT_NE(find("login_profile_icon"), nullptr);
}

TEST_F(LoginScreenProfiles, ProfileWithoutRememberedKeyAsksForThePassword) {
  settings->users.push_back(namedProfile(kCustomer, "Anna", "Schmidt", std::nullopt));
  start();
  tap(card(0));
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->step(), LoginDialogStep::login);
  // The stored customer number is not asked for again.
  EXPECT_EQ(find("login_dialog_username"), nullptr);
  EXPECT_NE(find("login_dialog_password"), nullptr);
  // Without a stored key the tap sends nothing by itself; the password has to come from the dialog
  // first.
  EXPECT_TRUE(calls.empty());
}

TEST_F(LoginScreenProfiles, CardShowsTheProgressWhileTheSignInRuns) {
  // The client record is held back, so the sign-in stops at its first step.
  std::vector<Reply> heldClient;
  answer("get.caller.client", [&](const Ctx&, Reply r) { heldClient.push_back(r); });
  auto user = profile(kCustomer, AuthenticationService::storedKey(kCustomerPassword, kCustomerSalt),
                      kCustomerSalt);
  settings->users.push_back(user);
  start();
  tap(card(0));
  run(200);
  ASSERT_EQ(heldClient.size(), 1u);
  // Progress and icon take each other's place, so both are checked, and inside this card rather
  // than on the whole screen.
  EXPECT_NE(WidgetTester::findByName(card(0), "login_profile_progress"), nullptr);
  EXPECT_EQ(WidgetTester::findByName(card(0), "login_profile_icon"), nullptr);
  // An error also ends the sign-in, so the icon has to come back just as after a success.
  heldClient[0]->error("app.error.broken");
  run(500);
  EXPECT_NE(WidgetTester::findByName(card(0), "login_profile_icon"), nullptr);
}

TEST_F(LoginScreenProfiles, AddUserCardOpensTheDialogForANewProfile) {
  start();
  ASSERT_TRUE(shown("login_add_user_card"));
  tap(find("login_add_user_card"));
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->step(), LoginDialogStep::login);
  EXPECT_NE(find("login_dialog_username"), nullptr);
}

TEST_F(LoginScreenProfiles, FooterAddUserOpensTheDialogEvenOverAnUpdateNotice) {
  // A body with a version makes this an update notice, which hides the stored profile. The footer
  // is then the way left to the dialog.
  versionAnswer = Json{{"success", false}, {"body", {{"version", "9.0.0"}}}};
  settings->users.push_back(profile(kCustomer, std::nullopt));
  start();
  EXPECT_TRUE(profileTitles().empty());
  click(footerButton("login_footer_add_user"));
  ASSERT_NE(dialog(), nullptr);
  EXPECT_NE(find("login_dialog_username"), nullptr);
}

TEST_F(LoginScreenProfiles, NewCustomerShowsACardWhileSigningInThatGoesWhenItFails) {
  std::vector<Reply> heldClient;
  answer("get.caller.client", [&](const Ctx&, Reply r) { heldClient.push_back(r); });
  start();
  tap(find("login_add_user_card"));
  ASSERT_NE(dialog(), nullptr);
  WidgetTester::typeText(find("login_dialog_username"), kCustomer);
  WidgetTester::typeText(find("login_dialog_password"), kCustomerPassword);
  click(find("default_dialog_submit"));
  run(300);
  // One held request proves that the sign-in has reached the client record and waits there; the
  // checks below describe that moment.
  ASSERT_EQ(heldClient.size(), 1u);
  // Not stored yet, but shown with its progress.
  EXPECT_TRUE(settings->users.empty());
  // The new customer has no name yet, so the title is the number and a space, as for a stored
  // profile without a client record.
  EXPECT_EQ(profileTitles(), (std::vector<std::string>{std::string(kCustomer) + " "}));
  EXPECT_NE(find("login_profile_progress"), nullptr);

  heldClient[0]->error("app.error.broken");
  run(500);
  // The dialog is back for another try; the failed profile was stored nowhere.
  ASSERT_NE(dialog(), nullptr);
  EXPECT_TRUE(settings->users.empty());
  // Cancelling drops the temporary card as well. With no stored user left to list, the add-user
  // card takes its place.
  click(find("login_dialog_cancel"));
  EXPECT_TRUE(profileTitles().empty());
  EXPECT_TRUE(shown("login_add_user_card"));
  EXPECT_TRUE(settings->users.empty());
}

TEST_F(LoginScreenProfiles, FooterHelpAndContactGoToTheirPages) {
  start();
  struct Case {
    const char* entry;
    const char* page;
    const char* path;
  };
  for (const Case& c : {Case{"login_footer_help", "Help", "/logout/help"},
                        Case{"login_footer_contact", "Contact", "/logout/contact"}}) {
    GtkWidget* button = footerButton(c.entry);
    ASSERT_NE(button, nullptr) << c.entry;
    click(button);
    EXPECT_TRUE(textShown(c.page)) << c.entry;
    EXPECT_EQ(router->state().fullPath, c.path) << c.entry;
    // Nothing to pop means that the page replaced the login page instead of being stacked on it.
    // The loop then goes back to /login, since the next case needs the footer there.
    EXPECT_FALSE(router->canPop()) << c.entry;
    router->go("/login");
    run();
  }
}

TEST_F(LoginScreenProfiles, FooterFromTheSignedOutPageReplacesIt) {
  // Starts on the signed-out page instead of /login; the footer must replace that page too and
  // leave no way back to it.
  start("/logout");
  click(footerButton("login_footer_help"));
  EXPECT_TRUE(textShown("Help"));
  EXPECT_FALSE(router->canPop());
}

TEST_F(LoginScreenProfiles, FooterButtonsCarryTheirTextsAndLabels) {
  start();
  struct Case {
    const char* entry;
    const char* label;
    const char* semantics;
  };
  for (const Case& c : {Case{"login_footer_add_user", "BENUTZER", "Neuen Benutzer hinzufügen"},
                        Case{"login_footer_help", "HILFE", "Hilfeseite öffnen"},
                        Case{"login_footer_contact", "KONTAKT", "Kontaktseite öffnen"}}) {
    // The entry's name finds the column with the visible label, while footerButton() gives the
    // button inside the entry that carries the accessible name. The short label and the spoken
    // text differ, so each is checked on its own widget.
    GtkWidget* column = find(c.entry);
    ASSERT_NE(column, nullptr) << c.entry;
    EXPECT_NE(WidgetTester::findByText(column, c.label), nullptr) << c.entry;
    EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(footerButton(c.entry))),
                 c.semantics);
  }
}

}  // namespace
}  // namespace mensalo::testing

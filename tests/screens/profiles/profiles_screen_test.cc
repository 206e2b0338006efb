/*
 * Checks the list of stored profiles, the page of a single profile and the progress ring on a
 * profile's card. A test fills settings->users, from which the screens take their profiles, places
 * a screen and acts on it with tap(), with run() giving sign-in and deletion the time to finish.
 * The results are read from several sides: the widgets, the state of the User objects and the
 * service, the sessions at the router and the saved settings.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "src/screens/login/login_dialog.h"
#include "src/screens/profiles/profile_card_button.h"
#include "src/screens/profiles/profiles_edit_screen.h"
#include "src/screens/profiles/profiles_edit_view.h"
#include "src/screens/profiles/profiles_screen.h"
#include "src/widgets/card_button.h"
#include "src/widgets/leading_circle.h"
#include "tests/screens/support/account_fixture.h"

namespace mensalo {
namespace {

using test::WidgetTester;
using testing::AccountFixture;

TEST(ProfileCardButtonRing, FollowsTheSignInProgress) {
  // Declared before the card, so it is set up first and torn down last.
  test::ComponentTestInit gtk;
  auto user = std::make_shared<User>(UserArgs{.username = "4711"});
  ProfileCardButton card(user, false, [] {});
  EXPECT_FALSE(card.leading().showsProgress());
  // A progress of 0 shows the ring but gives no fraction, whereas 0.6 further down is passed on
  // unchanged. The pump after each status lets a queued update reach the card before the check.
  user->addAuthenticationStatus(AuthenticationStatus(LoginState::progress, nullptr, 0));
  WidgetTester::pump();
  EXPECT_TRUE(card.leading().showsProgress());
  EXPECT_EQ(card.leading().fraction(), std::nullopt);
  user->addAuthenticationStatus(AuthenticationStatus(LoginState::progress, nullptr, 0.6));
  WidgetTester::pump();
  EXPECT_EQ(card.leading().fraction(), std::optional<double>(0.6));
  user->addAuthenticationStatus(AuthenticationStatus(LoginState::loggedIn));
  WidgetTester::pump();
  EXPECT_FALSE(card.leading().showsProgress());
}

class ProfilesScreenTest : public AccountFixture {
 public:
  // A stored profile of the second customer whose key is remembered.
  std::shared_ptr<User> rememberedSecond() {
    // The password field holds the key derived from password and salt, not the typed password. The
    // same salt must stand in both places, or the key would not fit the profile at sign-in.
    auto user = std::make_shared<User>(
        UserArgs{.username = kSecond,
                 .password = AuthenticationService::storedKey("Second-Pass-2", "salt-4712"),
                 .salt = "salt-4712",
                 .rememberMe = true});
    follow(user);
    return user;
  }
};

TEST_F(ProfilesScreenTest, NoStoredProfileOffersToAddOne) {
  // The two rounds differ in one point only: registration is offered just to a signed-in customer.
  for (bool loggedIn : {false, true}) {
    auto& screen = place(new ProfilesScreen(loggedIn));
    EXPECT_TRUE(screen.cards().empty());
    EXPECT_TRUE(shown("profiles_empty_text"));
    EXPECT_TRUE(shown("profiles_add_user"));
    // An empty list has its own button for adding a user, so the action of the same purpose is
    // left out.
    EXPECT_FALSE(find("profiles_action_add_user"));
    EXPECT_TRUE(shown("profiles_action_access_recovery"));
    EXPECT_TRUE(shown("profiles_action_contact"));
    EXPECT_EQ(shown("profiles_action_registration"), loggedIn) << loggedIn;
  }
  WidgetTester::resize(window.gobj(), 1200, 900);
  test::writeSettledPng(root(), "profiles_screen_empty_wide");
}

TEST_F(ProfilesScreenTest, TheSignedInProfileIsSelectedAndTheOthersOpenTheirPage) {
  auto current = signedInCustomer();
  VCard card;
  card.names.push_back(testing::personName("Mia", "Sommer"));
  current->client->vCard = card;
  // A cost centre of blanks counts as none, so the card gets no subtitle.
  current->client->costCenterName = "  ";
  auto other = rememberedSecond();
  // The third user has no customer number and gets no card: three users, two cards.
  settings->users = {current, other, std::make_shared<User>(UserArgs{})};
  auto& screen = place(new ProfilesScreen(true));
  ASSERT_EQ(screen.cards().size(), 2u);
  EXPECT_TRUE(screen.cards()[0]->highlighted());
  // The selected profile is the current one already, so there is nothing to open by tapping it.
  EXPECT_FALSE(screen.cards()[0]->tappable());
  EXPECT_FALSE(screen.cards()[1]->highlighted());
  EXPECT_TRUE(screen.cards()[1]->tappable());
  EXPECT_TRUE(findText("Mia Sommer"));
  EXPECT_EQ(ProfileCardButton::subtitle(*current), std::nullopt);
  // No name on the client card: the customer number.
  EXPECT_EQ(ProfileCardButton::displayName(*other), kSecond);
  EXPECT_TRUE(shown("profiles_action_add_user"));
  WidgetTester::resize(window.gobj(), 1200, 900);
  run();
  EXPECT_TRUE(find("profiles_pair"));
  test::writeSettledPng(root(), "profiles_screen_wide");
  // Twice: the wide layout holds the window at its width until it has given way.
  for (int i = 0; i < 2; ++i) {
    WidgetTester::resize(window.gobj(), 700, 1000);
    run();
  }
  EXPECT_FALSE(shown("profiles_support_picture"));
  test::writeSettledPng(root(), "profiles_screen_narrow");

  // The page of the signed-in profile offers no sign-in.
  auto& edit = place(new ProfilesEditScreen(kCustomer, true));
  ASSERT_TRUE(edit.editView());
  auto* login = dynamic_cast<CardButton*>(Glib::wrap(find("profiles_edit_login")));
  ASSERT_TRUE(login);
  EXPECT_FALSE(login->tappable());
}

TEST_F(ProfilesScreenTest, TheKeyboardReachesEveryProfileAndActionAndEachShowsWhenFocused) {
  auto current = namedCustomer();
  auto other = rememberedSecond();
  settings->users = {current, other};
  place(new ProfilesScreen(true));
  // A low window, so that stops further down have to be scrolled into view when they get the
  // focus.
  WidgetTester::resize(window.gobj(), 900, 480);
  run();
  // The signed-in profile is not among the expected stops because its card cannot be tapped. The
  // other one has no name and is announced by its number; an action's label joins its title and
  // its explanation with a comma.
  EXPECT_TRUE(WidgetTester::hasTabStops(
      window.gobj(),
      {{"push button", "4712"},
       {"push button", "Benutzer hinzufügen, Neuen, bereits bestehenden Benutzer hinzufügen"},
       {"push button",
        "Zugangsdaten wiederherstellen, Kundennummer anfordern oder Passwort zurücksetzen"},
       {"push button", "Neuen Teilnehmer registrieren, Erstmalige Anmeldung an einer Einrichtung"},
       {"push button", "Kontakt zum Service-Team, Unsere Mitarbeiter helfen Ihnen gern"}}));
  EXPECT_THAT(WidgetTester::stopsOutOfView(window.gobj()), ::testing::IsEmpty());
}

TEST_F(ProfilesScreenTest, AProfileWithAKeySignsInSilentlyAndOneWithoutOpensTheDialog) {
  auto other = rememberedSecond();
  settings->users = {other};
  auto& edit = place(new ProfilesEditScreen(kSecond));
  ASSERT_TRUE(edit.editView());
  EXPECT_TRUE(findText("Kunden 4712 anmelden"));
  tap("profiles_edit_login");
  // Gives the silent sign-in time to finish. That no dialog is open afterwards shows that the
  // remembered key was enough.
  run(500);
  EXPECT_EQ(host.openCount(), 0u);
  EXPECT_EQ(other->authenticationStatus->loginState, LoginState::loggedIn);
  EXPECT_EQ(service.currentUser, other);
  EXPECT_FALSE(edit.editView()->silentSignInRunning());

  // A user with neither key nor salt: the same button now has to ask for the password.
  auto typed = std::make_shared<User>(UserArgs{.username = kThird});
  settings->users.push_back(typed);
  auto& second = place(new ProfilesEditScreen(kThird));
  ASSERT_TRUE(second.editView());
  tap("profiles_edit_login");
  EXPECT_TRUE(dynamic_cast<LoginDialog*>(host.topDialog()));
  test::writeSettledPng(root(), "profiles_edit_login_dialog");
}

TEST_F(ProfilesScreenTest, DeletingTheCurrentProfileSignsItOutAndClosesItsSession) {
  auto current = signedInCustomer();
  settings->users = {current};
  // Makes sure that there is a session to close; otherwise the count of 0 after the deletion would
  // prove nothing.
  ASSERT_EQ(router->sessionCount(), 1u);
  place(new ProfilesEditScreen(kCustomer, true));
  EXPECT_TRUE(findText("Löschen"));
  test::writeSettledPng(root(), "profiles_edit_screen");
  tap("profiles_edit_delete");
  run(2000);
  EXPECT_TRUE(settings->users.empty());
  EXPECT_EQ(router->sessionCount(), 0u);
  EXPECT_FALSE(service.currentUser);
  EXPECT_EQ(current->authenticationStatus->loginState, LoginState::loggedOut);
  // Read from the saved text, so the deletion has reached the stored settings and not only the
  // list in memory.
  EXPECT_TRUE(Json::parse(savedText())["users"].empty());
  // Nothing on the backend is told to delete anything.
  EXPECT_EQ(callCount("update.caller.password"), 0u);
}

TEST_F(ProfilesScreenTest, AnUnknownCustomerNumberShowsTheProfilesList) {
  settings->users = {rememberedSecond()};
  // The number belongs to no stored user, so the screen holds the list instead of the edit view
  // and hands its own loggedIn flag on to it.
  auto& edit = place(new ProfilesEditScreen("0815", true));
  EXPECT_FALSE(edit.editView());
  ASSERT_TRUE(edit.profilesView());
  EXPECT_TRUE(edit.profilesView()->loggedIn);
  EXPECT_EQ(edit.profilesView()->cards().size(), 1u);
}

TEST_F(ProfilesScreenTest, Dark) {
  test::useTheme(Brightness::dark);
  auto current = signedInCustomer();
  settings->users = {current, rememberedSecond()};
  place(new ProfilesScreen(true));
  WidgetTester::resize(window.gobj(), 1200, 900);
  test::writeSettledPng(root(), "profiles_screen_dark");
  // The theme is set globally, so the light one is put back for the tests that follow.
  test::useTheme(Brightness::light);
}

}  // namespace
}  // namespace mensalo

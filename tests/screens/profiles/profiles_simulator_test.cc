/*
 * Takes two customers through switching and deleting profiles against the service simulator. The
 * second sign-in leaves that customer current, the first one then returns with its remembered key
 * and is deleted. Each step relies on the state the one before has left, and pumpUntil() waits for
 * the simulator's answers before anything is checked.
 */
#include <gtest/gtest.h>

#include "src/screens/profiles/profile_card_button.h"
#include "src/screens/profiles/profiles_edit_screen.h"
#include "src/screens/profiles/profiles_edit_view.h"
#include "src/screens/profiles/profiles_screen.h"
#include "tests/screens/support/account_simulator_fixture.h"

namespace mensalo {
namespace {

using test::WidgetTester;

TEST_F(AccountSimulatorTest, SwitchProfilesAndDeleteOne) {
  first = signIn("10001", "Mensa-Demo-1");
  second = signIn("10002", "Mensa-Demo-2");
  settings->users = {first, second};
  ASSERT_EQ(service.currentUser, second);

  auto& list = place(new ProfilesScreen(false));
  ASSERT_EQ(list.cards().size(), 2u);
  // The flag passed to the list is false, yet the current user's card is highlighted.
  EXPECT_TRUE(list.cards()[1]->highlighted());
  EXPECT_TRUE(list.cards()[0]->tappable());

  // The first profile's key is remembered: it signs in without asking.
  auto& edit = place(new ProfilesEditScreen("10001"));
  ASSERT_TRUE(edit.editView());
  tap("profiles_edit_login");
  ASSERT_TRUE(pumpUntil(clock, [&] {
    WidgetTester::pump();
    // Both are needed: the user can be current while the page is still finishing its sign-in.
    return service.currentUser == first && !edit.editView()->silentSignInRunning();
  }));
  EXPECT_EQ(host.openCount(), 0u);

  // Deleting the current profile signs it out and closes its session on the service.
  place(new ProfilesEditScreen("10001"));
  tap("profiles_edit_delete");
  ASSERT_TRUE(pumpUntil(clock, [&] {
    WidgetTester::pump();
    return first->authenticationStatus->loginState == LoginState::loggedOut;
  }));
  EXPECT_EQ(sessionsOf("10001"), 0u);
  EXPECT_FALSE(service.currentUser);
  // Only the deleted profile has left the settings; the second one stays stored.
  ASSERT_EQ(settings->users.size(), 1u);
  EXPECT_EQ(settings->users[0], second);
  auto& after = place(new ProfilesScreen(false));
  EXPECT_EQ(after.cards().size(), 1u);
  test::writeSettledPng(GTK_WIDGET(window.gobj()), "account_simulator_profiles_after_delete");
}

}  // namespace
}  // namespace mensalo

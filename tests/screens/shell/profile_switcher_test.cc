/*
 * Tests switching between stored profiles from the signed-in frame: which profiles the dialog
 * offers, when a password is asked for, and how long the overlay covers the frame. A test first
 * signs in the current customer, then adds other profiles to the settings, and switches through
 * the account switcher or by calling the frame itself. Time is virtual, and settleNow() finishes
 * pending work without moving it, so the overlay's second can be measured to the millisecond. The
 * last test checks the decision functions alone, without opening a frame.
 */
#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <algorithm>

#include "src/screens/login/login_dialog.h"
#include "src/screens/profiles/profile_card_button.h"
#include "src/screens/shell/profile_switcher_dialog.h"
#include "src/widgets/loading_overlay.h"
#include "src/widgets/widget_theme.h"
#include "tests/screens/shell/shell_fixture.h"

namespace mensalo {
namespace {

using testing::ShellFixture;

// The user objects are shared: the pointer returned by stored() is the one in the settings, so a
// test can compare it with service.currentUser after a switch.
class ProfileSwitcher : public ShellFixture {
 public:
  // A stored profile that signs in with its remembered key, or one that must ask.
  std::shared_ptr<User> stored(const std::string& id, const std::string& password,
                               const std::string& salt, bool rememberKey) {
    auto user = profile(id, std::nullopt);
    // What is kept is the key derived from password and salt, together with that salt. Without
    // rememberKey neither is set here and the profile has nothing to sign in with silently.
    if (rememberKey) {
      user->password = AuthenticationService::storedKey(password, salt);
      user->salt = salt;
    }
    user->rememberMe = rememberKey;
    settings->users.push_back(user);
    return user;
  }

  void signInAsCurrent() {
    auto me = signedInCustomer();
    service.currentUser = me;
    // Compares pointers, so the same user is not listed twice. A new one goes to the front, which
    // makes cards()[0] the current profile and cards()[1] the first stored one.
    if (std::find(settings->users.begin(), settings->users.end(), me) == settings->users.end())
      settings->users.insert(settings->users.begin(), me);
    // Opened last, when user and settings are in place.
    go("/login/calendar");
  }

  bool overlayShown() {
    // The overlay may be null, which counts as not shown.
    auto* overlay = signedInFrame()->overlay();
    return overlay != nullptr && test::WidgetTester::isShown(GTK_WIDGET(overlay->gobj()));
  }

  // Holds null for a widget that has the name but is not a ProfileCardButton. Call it anew after
  // the dialog changes, as the pointers belong to the open dialog.
  std::vector<ProfileCardButton*> cards() {
    std::vector<ProfileCardButton*> found;
    for (GtkWidget* w : test::WidgetTester::findAllByName(root(), "profile_card_button"))
      found.push_back(dynamic_cast<ProfileCardButton*>(Glib::wrap(w)));
    return found;
  }

  // Lets the loop and the clock's posted work run without moving the time.
  void settleNow() {
    // Work from the clock can queue work in the loop and the other way round, so the two take
    // turns for 20 rounds. The fixture's run() will not do here, as it would add 50 ms.
    for (int i = 0; i < 20; ++i) {
      clock.drain();
      test::WidgetTester::pump();
    }
  }
};

TEST_F(ProfileSwitcher, WithoutStoredProfilesOpensTheProfilesPage) {
  // current() sets the service's user but does not add it to the stored profiles, so there is
  // nothing for a dialog to offer.
  current(kCustomer);
  go("/login/calendar");
  click("authenticated_account_switcher");
  EXPECT_EQ(host.openCount(), 0u);
  EXPECT_EQ(location(), "/login/profiles");

  // Already there: nothing more happens.
  push("/login/profiles");
  // Remembered before the click, as the pushed page may already be poppable; what matters is that
  // the click does not change it.
  const bool couldPop = router->canPop();
  click("authenticated_account_switcher");
  EXPECT_EQ(router->canPop(), couldPop);
}

TEST_F(ProfileSwitcher, OffersTheProfilesWithNamesAndOnlyOthersCanBeChosen) {
  signInAsCurrent();
  stored(kSecond, "Second-Pass-2", "salt-4712", true);
  settings->users.push_back(std::make_shared<User>());  // no customer number: not offered
  click("authenticated_account_switcher");
  ASSERT_TRUE(shown("profile_switcher_dialog"));
  auto found = cards();
  // Three users are stored but two cards appear, since the one without a customer number is left
  // out.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_TRUE(found[0]->highlighted());
  EXPECT_FALSE(found[0]->tappable());
  EXPECT_FALSE(found[1]->highlighted());
  EXPECT_TRUE(found[1]->tappable());
  EXPECT_TRUE(shown("profile_switcher_cancel"));
  // The cards stand the dialog's 15 apart; cancel is a raised button, not a filled one.
  test::settle(GTK_WIDGET(found[1]->gobj()));
  auto first = test::boundsIn(GTK_WIDGET(found[0]->gobj()), root());
  auto second = test::boundsIn(GTK_WIDGET(found[1]->gobj()), root());
  // The gap runs from the bottom of the first card to the top of the second: a first card at y 100
  // with height 60 puts the second at 175.
  EXPECT_EQ(second.y - (first.y + first.height), 15);
  GtkWidget* cancel = test::WidgetTester::findByName(root(), "profile_switcher_cancel");
  const ColorScheme& scheme = WidgetTheme::current().colorScheme;
  // Reads the button's own fill near its left edge at half height, where a filled button would
  // show another colour.
  EXPECT_EQ(test::pixelAt(cancel, 6, gtk_widget_get_allocated_height(cancel) / 2),
            scheme.surfaceContainerLow);

  click("profile_switcher_cancel");
  EXPECT_FALSE(shown("profile_switcher_dialog"));
  // Closing by cancel must leave the signed-in user alone.
  EXPECT_EQ(service.currentUser->username, kCustomer);
}

TEST_F(ProfileSwitcher, TheSwitchingOverlayFollowsAChangeOfLightAndDark) {
  signInAsCurrent();
  auto* overlay = signedInFrame()->overlay();
  ASSERT_NE(overlay, nullptr);
  // The fixture starts light, so dark and then light makes both rounds a real change.
  for (Brightness b : {Brightness::dark, Brightness::light}) {
    ServiceProvider::setBrightnessAt(frame, b);
    test::useTheme(b);
    settleNow();
    // The expected colours are read from the theme at the overlay's own place in the tree, after
    // the change has settled. The local name hides the fixture's shown() within this loop.
    const ColorScheme& shown = ServiceProvider::theme(*overlay).colorScheme;
    EXPECT_EQ(overlay->boxColor(), shown.primary);
    EXPECT_EQ(overlay->indicatorColor(), shown.onPrimary);
  }
}

TEST_F(ProfileSwitcher, WithoutRememberedKeyOpensTheLoginDialogWithoutOverlay) {
  signInAsCurrent();
  stored(kSecond, "Second-Pass-2", "salt-4712", false);
  click("authenticated_account_switcher");
  test::WidgetTester::tap(GTK_WIDGET(cards()[1]->card().gobj()));
  settleNow();
  EXPECT_FALSE(shown("profile_switcher_dialog"));
  // The topmost dialog is now the login dialog, so the switcher has closed and not stayed beneath
  // the user's next step.
  auto* dialog = dynamic_cast<LoginDialog*>(host.topDialog());
  ASSERT_NE(dialog, nullptr);
  // Asked for the stored profile: only its password, no customer number.
  EXPECT_EQ(find("login_dialog_username"), nullptr);
  EXPECT_NE(find("login_dialog_password"), nullptr);
  // While the password is being asked for nothing is switching yet, and an overlay would cover the
  // frame for no reason.
  EXPECT_FALSE(signedInFrame()->isSwitchingUser());
  EXPECT_FALSE(overlayShown());
}

TEST_F(ProfileSwitcher, SilentSwitchShowsTheOverlayUntilOneSecondAfterTheSwitch) {
  signInAsCurrent();
  auto second = stored(kSecond, "Second-Pass-2", "salt-4712", true);
  auto* frame = signedInFrame();
  // The switch runs on after the call returns, and done becomes ready when it has ended.
  auto done = frame->switchToUser(*frame, service.currentUser, second);
  // Only the loop runs here, not the clock's posted work, so the switch is caught while still
  // under way.
  test::WidgetTester::pump();
  EXPECT_TRUE(frame->isSwitchingUser());
  EXPECT_EQ(frame->switchingUser(), second);
  EXPECT_TRUE(overlayShown());

  settleNow();
  ASSERT_TRUE(done.isReady());
  done.value();
  EXPECT_EQ(service.currentUser, second);
  // Since settleNow() adds no time, the overlay is checked at exactly 999 ms, still shown, and at
  // 1000 ms, gone.
  clock.advance(999);
  settleNow();
  EXPECT_TRUE(overlayShown()) << "the overlay stays for a second after the switch";
  clock.advance(1);
  settleNow();
  EXPECT_FALSE(frame->isSwitchingUser());
  EXPECT_FALSE(overlayShown());
}

TEST_F(ProfileSwitcher, FailedSilentSwitchHidesTheOverlayAndSaysWhy) {
  signInAsCurrent();
  auto second = stored(kSecond, "Second-Pass-2", "salt-4712", true);
  // Makes the sign-in fail with an error that carries a text for the user; that text, not the
  // error's name, must reach the alert.
  service.environmentLookup = [](Tenant, AppMode) -> Environment {
    throw wamp::WampError("app.error.unavailable", Json::array(),
                          Json{{"userMessage", "Anmeldung gerade nicht möglich"}});
  };
  // Drops any session the profile holds, so the switch cannot make use of it and has to reach the
  // failing lookup.
  second->session.reset();
  auto* frame = signedInFrame();
  auto done = frame->switchToUser(*frame, service.currentUser, second);
  settleNow();
  // A failed switch must end too, or the overlay would stay up for good.
  ASSERT_TRUE(done.isReady());
  EXPECT_FALSE(frame->isSwitchingUser());
  EXPECT_FALSE(overlayShown());
  GtkWidget* message = find("alert_dialog_message");
  ASSERT_NE(message, nullptr);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(message)), "Anmeldung gerade nicht möglich");
}

// Being current takes the same customer number and a last status of signed in. The number alone is
// not enough: the same customer with a lost connection or no status must be switched to again.
TEST_F(ProfileSwitcher, SwitchTests) {
  auto me = profile(kCustomer, std::nullopt);
  me->addAuthenticationStatus(AuthenticationStatus(LoginState::loggedIn));
  auto meLost = profile(kCustomer, std::nullopt);
  meLost->addAuthenticationStatus(AuthenticationStatus(LoginState::loggedOut));
  auto meUnknown = profile(kCustomer, std::nullopt);
  auto other = profile(kSecond, std::nullopt);
  other->addAuthenticationStatus(AuthenticationStatus(LoginState::loggedIn));
  // In these rows shouldSwitch is the opposite of isCurrent. The status that counts is that of the
  // second user, as "connection lost" shows, where the first one is signed in.
  struct Case {
    const char* name;
    std::shared_ptr<User> current, user;
    bool isCurrent, shouldSwitch;
  } cases[] = {
      {"same signed in", me, me, true, false},
      {"same, connection lost", me, meLost, false, true},
      {"same, no status", me, meUnknown, false, true},
      {"another profile", me, other, false, true},
      {"nobody signed in", nullptr, other, false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LoginShellScreen::isCurrentLoggedInUser(c.current, c.user), c.isCurrent) << c.name;
    EXPECT_EQ(LoginShellScreen::shouldSwitchToUser(c.current, c.user), c.shouldSwitch) << c.name;
  }
}

}  // namespace
}  // namespace mensalo

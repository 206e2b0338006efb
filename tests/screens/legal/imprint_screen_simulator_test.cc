/*
 * Taps the imprint's environment selector ten times, picks the test mode in the dialog that is
 * then open, and waits until the service has changed mode and the user is logged in; the version
 * text must then name the test mode.
 */
#include <gtest/gtest.h>
#include <gtkmm/scrolledwindow.h>

#include "src/screens/legal/imprint_screen.h"
#include "tests/screens/support/information_simulator_fixture.h"

namespace mensalo::testing {
namespace {

using test::WidgetTester;

TEST_F(InformationSimulatorTest, TheImprintSwitchesTheEnvironment) {
  // Every environment of this test is the simulator on loopback.
  service.environmentLookup = [](Tenant tenant, AppMode) {
    // Ignores the mode asked for, so choosing test still leads to the local environment.
    return EnvironmentTenant::getEnvironment(tenant, AppMode::local);
  };
  auto user = signIn("10001", "Mensa-Demo-1");
  settings->users.push_back(user);
  auto& screen = open(std::make_unique<ImprintScreen>());
  GtkAdjustment* scroll =
      gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(named("content_screen_scroll_view")));
  // GTK clamps the value to upper minus the page size, which is the very bottom.
  gtk_adjustment_set_value(scroll, gtk_adjustment_get_upper(scroll));
  settle();
  for (int i = 0; i < 10; ++i) {
    WidgetTester::tap(named(ImprintScreen::kEnvironmentSelectorKey));
    settle();
  }
  ASSERT_TRUE(named("imprint_mode_dialog"));
  tap("imprint_mode_test");
  // The mode alone does not end the wait: the switching indicator must be gone too.
  ASSERT_TRUE(waitFor(
      [&] { return service.mode() == AppMode::test && !named("imprint_environment_switching"); }));
  // The status can be unset, so it is checked before the login state is read.
  EXPECT_TRUE(waitFor([&] {
    return user->authenticationStatus &&
           user->authenticationStatus->loginState == LoginState::loggedIn;
  }));
  EXPECT_FALSE(textShown(texts->screen_imprint_dialog_mode_switch_error()));
  EXPECT_TRUE(WidgetTester::findByText(
      GTK_WIDGET(window),
      ImprintScreen::versionText(screen.appVersion(), "Build", texts->app_mode_name_test(),
                                 texts.get())));
  WidgetTester::writePng(GTK_WIDGET(window), "imprint_simulator_switched");
}

}  // namespace
}  // namespace mensalo::testing

/*
 * Changes a demo customer's password through the card and its dialog against the simulator, then
 * signs out and signs in again with the new password to show that the service took it over.
 */
#include <gtest/gtest.h>

#include "src/screens/account/card_button_change_password.h"
#include "tests/screens/support/account_simulator_fixture.h"

namespace mensalo {
namespace {

using test::WidgetTester;

TEST_F(AccountSimulatorTest, ChangeThePasswordThenSignInWithTheNewOne) {
  first = signIn("10001", "Mensa-Demo-1");
  settings->users = {first};
  place(new CardButtonChangePassword());
  tap("card_button_change_password_card");
  type("change_password_dialog_old", "Mensa-Demo-1");
  type("change_password_dialog_new", "Neu-Mensa-22!");
  WidgetTester::click(find("default_dialog_submit"));
  run(500);
  // The top dialog may be null, so an empty name is compared then and the test fails instead of
  // crashing.
  ASSERT_EQ(host.topDialog() ? std::string(host.topDialog()->get_name()) : std::string(),
            CardButtonChangePassword::kSuccessDialogName);
  test::writeSettledPng(GTK_WIDGET(window.gobj()), "account_simulator_password_changed");
  host.popTop();
  await(service.logout(settings));
  signedIn.clear();
  // With the remembered users gone as well, the last sign-in rests on the typed password.
  settings->users.clear();

  // The service holds the new password now, and it signs in.
  for (const auto& customer : simulator.customers()) {
    if (customer.customerNumber == "10001") {
      EXPECT_EQ(customer.password, "Neu-Mensa-22!");
    }
  }
  signIn("10001", "Neu-Mensa-22!");
}

}  // namespace
}  // namespace mensalo

/*
 * Takes the login dialog through its steps in one long run and writes a picture at each stop, once
 * in the light and once in the dark theme. The steps build on each other, so the assertions before
 * the pictures make sure that the intended state was reached.
 */
#include <gtest/gtest.h>

#include "tests/screens/login/login_dialog_fixture.h"

namespace mensalo {
namespace {

using testing::LoginDialogFixture;

class LoginDialogLook : public LoginDialogFixture,
                        public ::testing::WithParamInterface<Brightness> {
 public:
  // The theme outlives a single test, so the dark run sets it back for whatever follows.
  ~LoginDialogLook() override { test::useTheme(Brightness::light); }

  void picture(const std::string& step) {
    run();
    test::writeSettledPng(
        root(), "login_dialog_" + step + "_" + (GetParam() == Brightness::dark ? "dark" : "light"));
  }
};

// Every step once, with input and messages in place, as a person would see it.
TEST_P(LoginDialogLook, EveryStepAndAlert) {
  // Set before the dialog opens, since the fixture's constructor has already chosen the light
  // theme.
  test::useTheme(GetParam());
  auto result = open();
  // Submitting the empty form brings up the field messages that the first picture is meant to
  // show.
  click("default_dialog_submit");
  ASSERT_FALSE(labelText("login_dialog_username_error").empty());
  picture("new_profile_checks");
  click("login_dialog_cancel");

  auto stored = profile(kCustomer, std::nullopt);
  open(stored);
  type("login_dialog_password", "secret");
  click("login_dialog_password_toggle");
  picture("stored_profile");

  click("login_dialog_recovery_link");
  ASSERT_EQ(dialog()->step(), LoginDialogStep::recoveryChoice);
  picture("recovery_choice");

  tap("login_dialog_option_password");
  // Holding the answer keeps the request running, otherwise the busy state would be over before
  // the picture is taken.
  holdPublic = true;
  click("default_dialog_submit");
  ASSERT_TRUE(dialog()->busy());
  picture("recovery_password_busy");
  heldPublic.setValue(Json{{"success", true}});
  run();
  ASSERT_EQ(dialog()->step(), LoginDialogStep::recoveryDone);
  picture("recovery_done");

  click("login_dialog_done_other_option");
  tap("login_dialog_option_customer_number");
  // The address lacks a dot after the at sign, so the input check rejects it and fills the error
  // line.
  type("login_dialog_recovery_email", "mia@schule");
  click("default_dialog_submit");
  ASSERT_FALSE(labelText("login_dialog_recovery_error").empty());
  picture("recovery_customer_number_error");
  click("dialog_title_close");

  auto wrong = profile(kCustomer, std::string("Wrong-Pass-0"));
  LoginDialog::authenticateUser(page, wrong);
  // The sign-in with the wrong password needs time on the virtual clock before its alert appears.
  run(200);
  ASSERT_NE(find("login_dialog_wrong_credentials_alert"), nullptr);
  picture("wrong_credentials_alert");
  closeAlert();
}

INSTANTIATE_TEST_SUITE_P(All, LoginDialogLook,
                         ::testing::Values(Brightness::light, Brightness::dark),
                         [](const auto& info) {
                           // Becomes part of the test name, where GoogleTest accepts letters,
                           // digits and underscores.
                           return std::string(info.param == Brightness::dark ? "dark" : "light");
                         });

}  // namespace
}  // namespace mensalo

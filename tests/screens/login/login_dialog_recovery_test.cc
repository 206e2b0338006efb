/*
 * Follows the recovery of a forgotten password or customer number from the choice of an option,
 * through input check and request, to the confirmation or an error. The fixture stands in for the
 * server: it records each public call and gives back a prepared answer, or leaves the call open
 * until the test settles it. Rejected input shows a line in the dialog and sends nothing, whereas
 * a refused request raises an alert over the dialog. The remaining tests cover moving between
 * steps, the values carried along and the language sent.
 */
#include <gtest/gtest.h>

#include "tests/screens/login/login_dialog_fixture.h"

namespace mensalo {
namespace {

using testing::LoginDialogFixture;

// Expected in the alert both for a refusal and for an answer of the wrong shape, so the user sees
// no difference between them.
constexpr const char* kUndefined = "Bitte wenden Sie sich an unser Service-Center!";

class LoginDialogRecovery : public LoginDialogFixture {
 public:
  // Opens the dialog of a new profile in the recovery choice and picks an option.
  void openOption(const std::string& option) {
    // No user and recovery switched on: the dialog starts in the choice step instead of the login
    // form.
    open(nullptr, true);
    ASSERT_NE(dialog(), nullptr);
    ASSERT_EQ(dialog()->step(), LoginDialogStep::recoveryChoice);
    tap(option);
  }
};

// One row holds input, prepared answer and expected outcome. In the rows below at most one of
// errorLine and alert is filled, because a request is sent only after the input check has passed.
struct RequestCase {
  const char* name;
  const char* option;
  const char* field;
  std::string typed;
  // Also given in rows where nothing is sent: it would let a request succeed, so a skipped input
  // check would show up as a changed step.
  Json answer;
  // The procedure and the keyword arguments sent; no procedure: nothing is sent.
  std::string procedure;
  // Null in the rows that send nothing, where it is not compared.
  Json kwargs;
  // Either the confirmation or the request step itself, since a failure leaves the user where the
  // input was made.
  LoginDialogStep stepAfter;
  std::string errorLine;
  std::string alert;
};

// GoogleTest finds this through the parameter's type and prints the row's name instead of its raw
// bytes.
void PrintTo(const RequestCase& c, std::ostream* os) {
  *os << c.name;
}

class LoginDialogRecoveryRequest : public LoginDialogRecovery,
                                   public ::testing::WithParamInterface<RequestCase> {};

TEST_P(LoginDialogRecoveryRequest, SendsCheckedInputAndShowsTheOutcome) {
  const RequestCase& c = GetParam();
  // Has to be set before the submit, because the fixture reads the answer at the moment of the
  // call.
  publicAnswer = c.answer;
  openOption(c.option);
  // Remembered so that a failed row can be checked for staying in the very step it started from.
  LoginDialogStep requestStep = dialog()->step();
  type(c.field, c.typed);
  click("default_dialog_submit");
  // The count is asserted before the first call is read, so a request that was not sent fails here
  // instead of reading past the end.
  if (c.procedure.empty()) {
    EXPECT_TRUE(publicCalls.empty());
  } else {
    ASSERT_EQ(publicCalls.size(), 1u);
    EXPECT_EQ(publicCalls[0].procedure, c.procedure);
    EXPECT_EQ(publicCalls[0].kwargs.dump(), c.kwargs.dump());
  }
  EXPECT_EQ(alertMessage(), c.alert);
  // The alert lies above the login dialog, and dialog() gives a result only for the top dialog, so
  // the alert has to go before the step can be read.
  if (!c.alert.empty()) closeAlert();
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->step(), c.stepAfter);
  EXPECT_FALSE(dialog()->busy());
  EXPECT_EQ(labelText("login_dialog_recovery_error"), c.errorLine);
  if (c.stepAfter == LoginDialogStep::recoveryDone) {
    // The wording leaves open whether an account exists for the details entered, so an accepted
    // request does not reveal it.
    EXPECT_EQ(labelText("login_dialog_done_text"),
              "Wenn zu Ihren Angaben ein Zugang vorhanden ist, haben wir Ihnen eine E-Mail "
              "gesendet. Bitte prüfen Sie auch Ihren Spam-Ordner.");
  } else {
    EXPECT_EQ(c.stepAfter, requestStep);
    // The input stays for another try.
    EXPECT_EQ(entryText(c.field), c.typed);
  }
}

const Json kAccepted = {{"success", true}};
// A well-formed answer that says no. The row password_bridge_failure sends a bare string instead,
// which is not a map at all, and has to end in the same alert.
const Json kRefused = {{"success", false}};

// Blanks at the ends are trimmed before the check, so " 4711 " is sent as 4711 and three blanks
// count as missing. A blank inside an address is an error, as is a domain without a dot like
// mia@schule. The name of a row becomes part of the test name and is therefore limited to letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    All, LoginDialogRecoveryRequest,
    ::testing::Values(RequestCase{"password_sent_trimmed",
                                  "login_dialog_option_password",
                                  "login_dialog_recovery_customer_number",
                                  " 4711 ",
                                  kAccepted,
                                  "public.send.password.forgotten",
                                  {{"number", "4711"}, {"language", "de"}},
                                  LoginDialogStep::recoveryDone,
                                  "",
                                  ""},
                      RequestCase{"password_refused",
                                  "login_dialog_option_password",
                                  "login_dialog_recovery_customer_number",
                                  "4711",
                                  kRefused,
                                  "public.send.password.forgotten",
                                  {{"number", "4711"}, {"language", "de"}},
                                  LoginDialogStep::recoveryPassword,
                                  "",
                                  kUndefined},
                      RequestCase{"password_bridge_failure",
                                  "login_dialog_option_password",
                                  "login_dialog_recovery_customer_number",
                                  "4711",
                                  Json("not a result map"),
                                  "public.send.password.forgotten",
                                  {{"number", "4711"}, {"language", "de"}},
                                  LoginDialogStep::recoveryPassword,
                                  "",
                                  kUndefined},
                      RequestCase{"number_required", "login_dialog_option_password",
                                  "login_dialog_recovery_customer_number", "   ", kAccepted, "",
                                  nullptr, LoginDialogStep::recoveryPassword,
                                  "Bitte geben Sie Ihre Kundennummer ein.", ""},
                      RequestCase{"email_sent_trimmed",
                                  "login_dialog_option_customer_number",
                                  "login_dialog_recovery_email",
                                  " mia@schule.example ",
                                  kAccepted,
                                  "public.send.customer.number.forgotten",
                                  {{"email", "mia@schule.example"}, {"language", "de"}},
                                  LoginDialogStep::recoveryDone,
                                  "",
                                  ""},
                      RequestCase{"email_refused",
                                  "login_dialog_option_customer_number",
                                  "login_dialog_recovery_email",
                                  "mia@schule.example",
                                  kRefused,
                                  "public.send.customer.number.forgotten",
                                  {{"email", "mia@schule.example"}, {"language", "de"}},
                                  LoginDialogStep::recoveryCustomerNumber,
                                  "",
                                  kUndefined},
                      RequestCase{"email_without_dot", "login_dialog_option_customer_number",
                                  "login_dialog_recovery_email", "mia@schule", kAccepted, "",
                                  nullptr, LoginDialogStep::recoveryCustomerNumber,
                                  "Bitte geben Sie eine gültige E-Mail-Adresse ein.", ""},
                      RequestCase{"email_with_blank", "login_dialog_option_customer_number",
                                  "login_dialog_recovery_email", "mia müller@schule.example",
                                  kAccepted, "", nullptr, LoginDialogStep::recoveryCustomerNumber,
                                  "Bitte geben Sie eine gültige E-Mail-Adresse ein.", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginDialogRecovery, RunningRequestDisablesTheStepAndIgnoresASecondPress) {
  // With this set before the request, the call returns a pending future and the dialog stays busy
  // until heldPublic gets its value.
  holdPublic = true;
  openOption("login_dialog_option_password");
  type("login_dialog_recovery_customer_number", "4711");
  click("default_dialog_submit");
  ASSERT_TRUE(dialog()->busy());
  EXPECT_TRUE(shown("login_dialog_recovery_progress"));
  for (const char* name : {"login_dialog_recovery_customer_number",
                           "login_dialog_link_customer_number_forgotten", "login_dialog_back"}) {
    EXPECT_FALSE(sensitive(name)) << name;
  }
  // The submit button stays enabled during the request, so the second press does reach the dialog
  // and has to be ignored there. The count of one call proves it.
  EXPECT_TRUE(sensitive("default_dialog_submit"));
  click("default_dialog_submit");
  EXPECT_EQ(publicCalls.size(), 1u);

  heldPublic.setValue(Json{{"success", true}});
  // The loop has to turn once more before the dialog has taken in the answer.
  run();
  EXPECT_EQ(dialog()->step(), LoginDialogStep::recoveryDone);
  EXPECT_FALSE(dialog()->busy());
  EXPECT_FALSE(shown("login_dialog_recovery_progress"));
  EXPECT_TRUE(sensitive("login_dialog_done_other_option"));
}

TEST_F(LoginDialogRecovery, DialogClosedDuringARequestIsLeftAlone) {
  holdPublic = true;
  // The future is kept because closing the dialog is what completes it.
  auto result = open(nullptr, true);
  tap("login_dialog_option_password");
  type("login_dialog_recovery_customer_number", "4711");
  click("default_dialog_submit");
  click("dialog_title_close");
  ASSERT_TRUE(result.isReady());
  // Closing without a login yields a null user, even with a request still running.
  EXPECT_EQ(result.value(), nullptr);
  // A refusal would normally raise the alert. It arrives after the dialog has gone, so an open
  // count of zero shows that neither an alert nor the dialog came back.
  heldPublic.setValue(Json{{"success", false}});
  run();
  EXPECT_EQ(host.openCount(), 0u);
}

TEST_F(LoginDialogRecovery, CustomerNumberFieldStartsWithTheStoredProfilesNumber) {
  // The blanks in the stored number show that it is trimmed on its way into the recovery field.
  auto user = profile(" 4711 ", std::nullopt);
  open(user);
  click("login_dialog_recovery_link");
  EXPECT_EQ(dialog()->step(), LoginDialogStep::recoveryChoice);
  tap("login_dialog_option_password");
  EXPECT_EQ(entryText("login_dialog_recovery_customer_number"), "4711");
}

TEST_F(LoginDialogRecovery, RecoveryLinkTakesTheTypedNumberUnlessOneIsThere) {
  open();
  // The typed number is trimmed for the recovery step, giving 4712, while the login field keeps
  // its blanks.
  type("login_dialog_username", " 4712 ");
  click("login_dialog_recovery_link");
  tap("login_dialog_option_password");
  EXPECT_EQ(entryText("login_dialog_recovery_customer_number"), "4712");

  // Two steps back: from the request to the choice, then from the choice to the login form.
  click("login_dialog_back");
  click("login_dialog_back");
  ASSERT_EQ(dialog()->step(), LoginDialogStep::login);
  // The login form kept its input over the steps.
  EXPECT_EQ(entryText("login_dialog_username"), " 4712 ");
  // The recovery field already holds 4712 from the first visit. A number typed later does not
  // replace it, so 9999 stays in the login form.
  type("login_dialog_username", "9999");
  click("login_dialog_recovery_link");
  tap("login_dialog_option_password");
  EXPECT_EQ(entryText("login_dialog_recovery_customer_number"), "4712");
}

TEST_F(LoginDialogRecovery, StepsMoveAsTheirButtonsSayAndLeavingClearsTheError) {
  openOption("login_dialog_option_password");
  // Submits the empty field on purpose: the first move below then has an error to clear.
  click("default_dialog_submit");
  EXPECT_EQ(labelText("login_dialog_recovery_error"), "Bitte geben Sie Ihre Kundennummer ein.");

  struct Move {
    const char* control;
    LoginDialogStep to;
  };
  // The moves run one after the other and each starts where the last one ended, so their order
  // cannot be changed. They go from password to customer number, back to password, to the choice
  // and to the login.
  const Move moves[] = {
      {"login_dialog_link_customer_number_forgotten", LoginDialogStep::recoveryCustomerNumber},
      {"login_dialog_link_password_forgotten", LoginDialogStep::recoveryPassword},
      {"login_dialog_back", LoginDialogStep::recoveryChoice},
      {"login_dialog_back", LoginDialogStep::login},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.control);
    click(m.control);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->step(), m.to);
    // Both the dialog's state and the visible label are checked, since a cleared state with a
    // stale label would still mislead the user.
    EXPECT_FALSE(dialog()->recoveryError().has_value());
    EXPECT_EQ(labelText("login_dialog_recovery_error"), "");
  }

  // From the confirmation: another option, or back to the login.
  click("login_dialog_recovery_link");
  tap("login_dialog_option_customer_number");
  type("login_dialog_recovery_email", "mia@schule.example");
  click("default_dialog_submit");
  ASSERT_EQ(dialog()->step(), LoginDialogStep::recoveryDone);
  // The confirmation has nothing left to send, so its submit button is gone and not merely
  // disabled.
  EXPECT_EQ(find("default_dialog_submit"), nullptr);
  click("login_dialog_done_other_option");
  EXPECT_EQ(dialog()->step(), LoginDialogStep::recoveryChoice);
  tap("login_dialog_option_customer_number");
  // Nothing is typed this time: the address from the first request is still in the field and
  // passes the check again.
  click("default_dialog_submit");
  ASSERT_EQ(dialog()->step(), LoginDialogStep::recoveryDone);
  click("login_dialog_done_back_to_login");
  EXPECT_EQ(dialog()->step(), LoginDialogStep::login);
  // The recovery never closes the dialog by itself.
  EXPECT_EQ(host.openCount(), 1u);
}

TEST_F(LoginDialogRecovery, RequestsAreAskedInTheSettingsLanguage) {
  struct Case {
    std::optional<std::string> stored;
    std::string sent;
  };
  // The outdated code iw for Hebrew is sent as its present form he, and blanks round a stored code
  // are trimmed.
  for (const Case& c : {Case{"fr", "fr"}, Case{"iw", "he"}, Case{" en ", "en"}}) {
    SCOPED_TRACE(c.stored.value_or("none"));
    settings->languageCode = c.stored;
    EXPECT_EQ(LoginDialog::recoveryLanguageCode(settings.get()), c.sent);
  }
  // Without settings the result is an empty string, so callers need no check of their own for
  // null.
  EXPECT_EQ(LoginDialog::recoveryLanguageCode(nullptr), "");

  // Replaces the German set by the fixture before the dialog opens, to show that the same rule
  // reaches the request that is really sent.
  settings->languageCode = "uk";
  openOption("login_dialog_option_password");
  type("login_dialog_recovery_customer_number", "4711");
  click("default_dialog_submit");
  ASSERT_EQ(publicCalls.size(), 1u);
  EXPECT_EQ(publicCalls[0].kwargs["language"], "uk");
}

}  // namespace
}  // namespace mensalo

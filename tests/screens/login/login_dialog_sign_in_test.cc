/*
 * Drives the login dialog through its real widgets and checks what the caller gets back, what the
 * profile and settings hold afterwards, and what the window shows. A typical test opens the
 * dialog, types, submits and lets time pass with run(), while the fixture's router plays the
 * backend. The answer of open() is ready once the dialog closes, so it carries a profile even when
 * the sign-in then fails; success or failure is read from the profile's statuses, the settings or
 * the window. Backend behaviour set through answer() or down has to be in place before the submit
 * that meets it.
 */
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <gtkmm/button.h>
#include <algorithm>

#include "mensalo/ui/icon_glyph.h"
#include "src/extensions/icon_glyphs.h"
#include "tests/screens/login/login_dialog_fixture.h"

namespace mensalo {
namespace {

using test::WidgetTester;
using testing::LoginDialogFixture;

// Adds nothing to the fixture but a suite name of its own for the TEST_F cases. The parameterised
// suites below need separate classes, since GetParam() has a value only inside a TEST_P.
class LoginDialogSignIn : public LoginDialogFixture {};

TEST_F(LoginDialogSignIn, NewProfileWithEmptyFieldsStaysOpenAndShowsBothChecks) {
  auto result = open();
  ASSERT_NE(dialog(), nullptr);
  EXPECT_NE(findText("Benutzer hinzufügen"), nullptr);
  // One submit runs both checks: the missing customer number does not stop the password check, so
  // both texts are expected together. The password text quotes the customer's name, which is empty
  // while nothing is typed.
  click("default_dialog_submit");
  EXPECT_NE(dialog(), nullptr);
  EXPECT_FALSE(result.isReady());
  EXPECT_EQ(labelText("login_dialog_username_error"), "Bitte Kundennummer eintragen!");
  EXPECT_EQ(labelText("login_dialog_password_error"),
            "Bitte geben Sie ein Passwort / PIN für den Kunden „“ ein");
  // The form is checked before any sign-in work starts, so a rejected submit reaches neither the
  // router nor the environment lookup.
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(environmentLookups, 0);

  // Filling the fields and submitting again clears the errors and closes the dialog.
  type("login_dialog_username", kCustomer);
  type("login_dialog_password", kCustomerPassword);
  click("default_dialog_submit");
  // No run() is needed here: the button's submit closes the dialog at once, unlike the keyboard's
  // submit, which waits a little first.
  EXPECT_EQ(dialog(), nullptr);
}

// One way to come by the customer's name in the missing-password text. With storedProfile the name
// comes from the card fields; without it they are ignored and typedNumber is what the text quotes.
struct HintCase {
  const char* name;
  std::optional<std::string> givenName;
  std::optional<std::string> surname;
  bool storedProfile;
  std::string typedNumber;
  std::string expectedName;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of HintCase.
// Without it a failure would print the raw bytes of the struct in place of the case's name.
void PrintTo(const HintCase& c, std::ostream* os) {
  *os << c.name;
}

class LoginDialogPasswordHint : public LoginDialogFixture,
                                public ::testing::WithParamInterface<HintCase> {};

TEST_P(LoginDialogPasswordHint, NamesTheCustomerFromTheCardOrTheTypedNumber) {
  const HintCase& c = GetParam();
  // Stays null for a new profile, which makes the dialog ask for the customer number.
  std::shared_ptr<User> user;
  if (c.storedProfile) {
    user = profile(kCustomer, std::nullopt);
    // Without either name the profile gets no client at all, so stored_without_card covers an
    // absent card and not a card with an empty name.
    if (c.givenName || c.surname) {
      Client client;
      client.vCard = VCard();
      VCardName name;
      name.givenName = c.givenName;
      name.surname = c.surname;
      client.vCard->names.push_back(name);
      user->client = client;
    }
  }
  auto result = open(user);
  // Compares two truth values: the number field has to exist exactly when no stored profile was
  // given.
  EXPECT_EQ(find("login_dialog_username") != nullptr, !c.storedProfile);
  // A stored profile's dialog has no number field to type into, so those cases leave typedNumber
  // empty. The password is left blank in every case to provoke the text.
  if (!c.typedNumber.empty()) type("login_dialog_username", c.typedNumber);
  click("default_dialog_submit");
  EXPECT_EQ(labelText("login_dialog_password_error"),
            "Bitte geben Sie ein Passwort / PIN für den Kunden „" + c.expectedName + "“ ein");
  EXPECT_FALSE(result.isReady());
}

// The card's names are joined with a space even if the surname is missing: "Mia" alone gives "Mia
// " with the trailing space, and the text must quote it so. The lone letter "M" gives an empty
// name, just like a profile without a card. The last argument turns the case name into the test's
// suffix, so names must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    All, LoginDialogPasswordHint,
    ::testing::Values(HintCase{"card_name", "Mia", "Muster", true, "", "Mia Muster"},
                      HintCase{"given_name_only", "Mia", std::nullopt, true, "", "Mia "},
                      HintCase{"single_letter", "M", std::nullopt, true, "", ""},
                      HintCase{"stored_without_card", std::nullopt, std::nullopt, true, "", ""},
                      HintCase{"new_profile_number", std::nullopt, std::nullopt, false, "4711",
                               "4711"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginDialogSignIn, NewProfileSignsInWithTheTypedNumberAndRememberMe) {
  auto result = open();
  type("login_dialog_username", kCustomer);
  type("login_dialog_password", kCustomerPassword);
  GtkWidget* remember = find("login_dialog_remember_me");
  ASSERT_NE(remember, nullptr);
  EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(remember)));
  gtk_switch_set_active(GTK_SWITCH(remember), TRUE);
  click("default_dialog_submit");
  // The dialog has closed by now, but the sign-in behind it still needs the clock to move before
  // the status and the settings can be checked.
  run(200);
  ASSERT_TRUE(result.isReady());
  std::shared_ptr<User> user = result.value();
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->username, kCustomer);
  EXPECT_EQ(user->rememberMe, true);
  ASSERT_TRUE(user->authenticationStatus.has_value());
  EXPECT_EQ(user->authenticationStatus->loginState, LoginState::loggedIn);
  // What the profile keeps is the key derived from the typed password and the customer's salt, not
  // the typed text itself.
  EXPECT_EQ(user->password, AuthenticationService::storedKey(kCustomerPassword, kCustomerSalt));
  ASSERT_EQ(settings->users.size(), 1u);
  // The settings hold the very object the caller received, so later changes to it are seen by
  // both.
  EXPECT_EQ(settings->users.front(), user);
  EXPECT_EQ(host.openCount(), 0u);
}

TEST_F(LoginDialogSignIn, CustomerNumberOfBlanksPassesTheCheckAndIsUsedUnchanged) {
  auto result = open();
  // Two blanks are not an empty string, so the check lets them through. The later comparisons with
  // "  " would fail if the number were trimmed on the way to the profile or back into the field.
  type("login_dialog_username", "  ");
  type("login_dialog_password", "whatever");
  click("default_dialog_submit");
  run(200);
  ASSERT_TRUE(result.isReady());
  ASSERT_NE(result.value(), nullptr);
  EXPECT_EQ(result.value()->username, "  ");
  // The router knows no such customer: the dialog is back with the wrong-credentials text.
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(entryText("login_dialog_username"), "  ");
  EXPECT_EQ(labelText("login_dialog_password_error"), "Benutzer oder Passwort falsch!");
}

TEST_F(LoginDialogSignIn, StoredProfileWithNewPasswordDerivesANewKey) {
  // A stale key with its salt: signing in with it would fail unless the salt is cleared.
  auto user = profile(kCustomer, AuthenticationService::storedKey("Old-Pass-1", kCustomerSalt),
                      std::string(kCustomerSalt));
  user->rememberMe = true;
  // Has to come before the sign-in: the statuses compared below are those recorded from here on.
  follow(user);
  auto result = open(user);
  EXPECT_NE(findText("Passwort erforderlich"), nullptr);
  EXPECT_EQ(find("login_dialog_username"), nullptr);
  GtkWidget* remember = find("login_dialog_remember_me");
  ASSERT_NE(remember, nullptr);
  EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(remember)));
  gtk_switch_set_active(GTK_SWITCH(remember), FALSE);
  type("login_dialog_password", kCustomerPassword);
  click("default_dialog_submit");
  run(200);
  ASSERT_TRUE(result.isReady());
  // A stored profile is updated in place and handed back as the same object, so its owner needs no
  // exchange of pointers.
  EXPECT_EQ(result.value(), user);
  EXPECT_EQ(user->rememberMe, false);
  EXPECT_EQ(statuses[kCustomer].back(), "loggedIn");
  // The profile began with a key made from "Old-Pass-1" and the same salt. Only the password
  // differs, so this equality shows that the key was derived anew from what was typed.
  EXPECT_EQ(user->password, AuthenticationService::storedKey(kCustomerPassword, kCustomerSalt));
  EXPECT_EQ(user->salt, kCustomerSalt);
}

TEST_F(LoginDialogSignIn, KeyboardSubmitClosesAfterItsShortWait) {
  auto result = open();
  type("login_dialog_username", kCustomer);
  // The keyboard's action of the customer number moves on to the password.
  WidgetTester::pressKey(window.gobj(), GDK_KEY_Return);
  EXPECT_TRUE(gtk_widget_is_focus(find("login_dialog_password")));
  EXPECT_NE(dialog(), nullptr);
  type("login_dialog_password", kCustomerPassword);
  WidgetTester::pressKey(window.gobj(), GDK_KEY_Return);
  // The keyboard's submit leaves the dialog open for a short while: still there after 16, gone
  // after a further 100. The run(200) that follows is for the sign-in, which goes on after the
  // closing.
  WidgetTester::pump(clock, 16);
  EXPECT_NE(dialog(), nullptr);
  run(100);
  EXPECT_EQ(dialog(), nullptr);
  run(200);
  ASSERT_TRUE(result.isReady());
  ASSERT_NE(result.value(), nullptr);
  EXPECT_EQ(result.value()->authenticationStatus->loginState, LoginState::loggedIn);
}

TEST_F(LoginDialogSignIn, KeyboardSubmitOfAnInvalidFormClosesNothing) {
  auto result = open();
  type("login_dialog_username", kCustomer);
  GtkWidget* password = find("login_dialog_password");
  ASSERT_NE(password, nullptr);
  // Return in the number field would merely move the focus on, so the password field must have it
  // for Return to submit.
  gtk_widget_grab_focus(password);
  WidgetTester::pressKey(window.gobj(), GDK_KEY_Return);
  // Long enough for a valid keyboard submit to have closed the dialog. Checking sooner would pass
  // even if the invalid form were about to close.
  run(100);
  EXPECT_NE(dialog(), nullptr);
  EXPECT_EQ(labelText("login_dialog_password_error"),
            "Bitte geben Sie ein Passwort / PIN für den Kunden „4711“ ein");
}

TEST_F(LoginDialogSignIn, PasswordToggleShowsAndHidesThePassword) {
  open();
  GtkWidget* entry = find("login_dialog_password");
  ASSERT_NE(entry, nullptr);
  // Looks the button and its child up anew at each call, so the check holds whether the toggle
  // changes its glyph or replaces the child.
  auto glyph = [&]() {
    auto* w = Glib::wrap(find("login_dialog_password_toggle"));
    auto* button = dynamic_cast<Gtk::Button*>(w);
    return dynamic_cast<ui::IconGlyph*>(button->get_child())->codepoint();
  };
  EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(entry)));
  EXPECT_EQ(glyph(), icons::kVisibilityOff);
  click("login_dialog_password_toggle");
  EXPECT_TRUE(gtk_entry_get_visibility(GTK_ENTRY(entry)));
  EXPECT_EQ(glyph(), icons::kVisibility);
  click("login_dialog_password_toggle");
  EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(entry)));
}

// One way to leave the dialog without submitting. The plain function pointer accepts lambdas
// without captures, so a case can act only on the fixture it is given.
struct DismissCase {
  const char* name;
  void (*dismiss)(LoginDialogFixture&);
};

void PrintTo(const DismissCase& c, std::ostream* os) {
  *os << c.name;
}

class LoginDialogDismissal : public LoginDialogFixture,
                             public ::testing::WithParamInterface<DismissCase> {};

TEST_P(LoginDialogDismissal, AnswersNothingAndSignsNothingIn) {
  // Starts with a password and salt already stored, so that the checks below can tell an untouched
  // profile from one that took over the typed text.
  auto user = profile(kCustomer, std::string("stored"), std::string(kCustomerSalt));
  auto result = open(user);
  type("login_dialog_password", "typed");
  GetParam().dismiss(*this);
  run(200);
  EXPECT_EQ(host.openCount(), 0u);
  // A dismissed dialog answers with null; it does not leave its caller waiting. Code that uses the
  // answer has to tell null from a profile.
  ASSERT_TRUE(result.isReady());
  EXPECT_EQ(result.value(), nullptr);
  EXPECT_EQ(user->password, "stored");
  EXPECT_EQ(user->salt, kCustomerSalt);
  EXPECT_EQ(environmentLookups, 0);
  EXPECT_TRUE(calls.empty());
}

INSTANTIATE_TEST_SUITE_P(
    All, LoginDialogDismissal,
    ::testing::Values(
        DismissCase{"cancel", [](LoginDialogFixture& f) { f.click("login_dialog_cancel"); }},
        DismissCase{"title_close", [](LoginDialogFixture& f) { f.click("dialog_title_close"); }},
        DismissCase{"barrier", [](LoginDialogFixture& f) { f.host.dismissTop(); }},
        DismissCase{"escape",
                    [](LoginDialogFixture& f) {
                      WidgetTester::pressKey(f.window.gobj(), GDK_KEY_Escape);
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// How the backend ends a sign-in, and what the user sees of it.
struct FailureCase {
  // down makes the backend unreachable and clientReply lets a call after the login fail;
  // wrongCredentials picks which of the two alerts, and which treatment of the stored password, is
  // expected.
  const char* name;
  std::string password;
  bool down;
  // A failing answer to the first bootstrap call, when set.
  std::function<void(std::shared_ptr<wamp::LocalRouter::Reply>)> clientReply;
  bool wrongCredentials;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class LoginDialogSignInFailure : public LoginDialogFixture,
                                 public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LoginDialogSignInFailure, ShowsTheAlertOfTheFailure) {
  const FailureCase& c = GetParam();
  down = c.down;
  if (c.clientReply) {
    auto reply = c.clientReply;
    answer("get.caller.client", [reply](const Ctx&, Reply r) { reply(r); });
  }
  auto user = profile(kCustomer, c.password);
  follow(user);
  // Signs in without a dialog, so there is none to bring back and the failure has to appear as an
  // alert.
  auto started = LoginDialog::authenticateUser(page, user);
  run(200);
  ASSERT_TRUE(started.isReady());
  started.value();
  const auto& seen = statuses[kCustomer];
  // rfind with position 0 is a prefix test: "loggedOut: wamp.error.runtime_error" matches, a plain
  // "loggedOut" without a reason does not. Any recorded status may match, since the failure need
  // not be the last one.
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const std::string& s) {
    return s.rfind("loggedOut: ", 0) == 0;
  })) << ::testing::PrintToString(seen);
  ASSERT_EQ(host.openCount(), 1u);
  if (c.wrongCredentials) {
    EXPECT_NE(find("login_dialog_wrong_credentials_alert"), nullptr);
    EXPECT_EQ(labelText("alert_dialog_title"), "Fehler");
    EXPECT_EQ(alertMessage(), "Benutzer oder Passwort falsch!");
    // Refused credentials are dropped from the profile so that they are not tried again. A server
    // failure says nothing about them, so the other branch expects the password to remain.
    EXPECT_FALSE(user->password.has_value());
    EXPECT_FALSE(user->salt.has_value());
  } else {
    EXPECT_NE(find("login_dialog_server_alert"), nullptr);
    EXPECT_EQ(labelText("alert_dialog_title"), "Server-Fehler");
    EXPECT_EQ(alertMessage(),
              "Der Service ist aktuell nicht erreichbar. Bitte versuchen Sie es später noch "
              "einmal.");
    EXPECT_TRUE(user->password.has_value());
  }
  EXPECT_NE(findText("OK"), nullptr);
  closeAlert();
  EXPECT_EQ(host.openCount(), 0u);
  // The listener ended with the sign-in: a later status shows nothing.
  user->addAuthenticationStatus(
      AuthenticationStatus(LoginState::loggedOut,
                           std::make_exception_ptr(wamp::AbortError("wamp.error.not_authorized"))));
  run();
  EXPECT_EQ(host.openCount(), 0u);
}

// The kind of failure decides, not the password: authentication_failed on the client call counts
// as wrong credentials although the password is right. A reply that arrives but cannot be read,
// here the array [5], is treated like an unreachable server.
INSTANTIATE_TEST_SUITE_P(
    All, LoginDialogSignInFailure,
    ::testing::Values(FailureCase{"wrong_password", "Wrong-Pass-0", false, nullptr, true},
                      FailureCase{"authentication_failed_error",
                                  LoginDialogFixture::kCustomerPassword, false,
                                  [](auto r) { r->error("wamp.error.authentication_failed"); },
                                  true},
                      FailureCase{"server_unreachable", LoginDialogFixture::kCustomerPassword, true,
                                  nullptr, false},
                      FailureCase{"backend_error", LoginDialogFixture::kCustomerPassword, false,
                                  [](auto r) { r->error("wamp.error.runtime_error"); }, false},
                      FailureCase{"unreadable_reply", LoginDialogFixture::kCustomerPassword, false,
                                  [](auto r) { r->result(Json::array({5})); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A sign-in from the dialog that fails brings the dialog back, with what was typed and why it
// failed, however often it fails; nothing of the failed profile is stored meanwhile.
struct RetryCase {
  // keptPassword and error go together: after a server failure the typed password stays for
  // another try, after wrong credentials the field is emptied.
  const char* name;
  bool down;
  std::string password;
  // What the password field holds when the dialog is back, and the failure it shows there.
  std::string keptPassword;
  std::string error;
};

void PrintTo(const RetryCase& c, std::ostream* os) {
  *os << c.name;
}

class LoginDialogRetry : public LoginDialogFixture,
                         public ::testing::WithParamInterface<RetryCase> {};

TEST_P(LoginDialogRetry, EveryFailedTryBringsTheDialogBackWithWhatWasTypedAndWhy) {
  const RetryCase& c = GetParam();
  down = c.down;
  auto result = open();
  ASSERT_NE(dialog(), nullptr);
  type("login_dialog_username", kCustomer);
  type("login_dialog_password", c.password);
  GtkWidget* remember = find("login_dialog_remember_me");
  ASSERT_NE(remember, nullptr);
  gtk_switch_set_active(GTK_SWITCH(remember), TRUE);
  // Three rounds show that a dialog which came back can fail and come back again. Attempts 1 and 3
  // use the button, attempt 2 the keyboard.
  for (int attempt = 1; attempt <= 3; ++attempt) {
    SCOPED_TRACE(attempt);
    // The button and the keyboard's submit take turns.
    if (attempt % 2 == 1) {
      click("default_dialog_submit");
    } else {
      gtk_widget_grab_focus(find("login_dialog_password"));
      WidgetTester::pressKey(window.gobj(), GDK_KEY_Return);
    }
    run(300);
    // The caller's answer is given once, at the first closing. Later tries work on the profile
    // already handed out, so there is nothing new to check in rounds 2 and 3.
    if (attempt == 1) {
      ASSERT_TRUE(result.isReady());
      ASSERT_NE(result.value(), nullptr);
    }
    // Back by itself, alone: no alert beside it.
    ASSERT_EQ(host.openCount(), 1u);
    ASSERT_NE(dialog(), nullptr) << "the dialog did not come back";
    EXPECT_EQ(find("alert_dialog_message"), nullptr);
    EXPECT_EQ(entryText("login_dialog_username"), kCustomer);
    EXPECT_EQ(entryText("login_dialog_password"), c.keptPassword);
    EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(find("login_dialog_remember_me"))));
    EXPECT_EQ(labelText("login_dialog_password_error"), c.error);
    EXPECT_EQ(dialog()->signInError(), c.error);
    // The next try starts at the password, which the failure is read with.
    EXPECT_TRUE(gtk_widget_is_focus(find("login_dialog_password")));
    // Remember-me is on, yet a profile enters the settings only through a sign-in that succeeds.
    EXPECT_TRUE(settings->users.empty());
    // wrong_password finds the field emptied and must type again, or the next submit would stop at
    // the form check. server_unreachable submits "Mensa-Pass-1" as it was kept.
    if (c.keptPassword.empty()) type("login_dialog_password", c.password);
  }
  click("login_dialog_cancel");
  EXPECT_EQ(host.openCount(), 0u);
  EXPECT_TRUE(settings->users.empty());
  // Looks at the storage as well as the settings in memory: nothing may have been written and then
  // taken back.
  EXPECT_EQ(storage.values.count("settings"), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    All, LoginDialogRetry,
    ::testing::Values(RetryCase{"server_unreachable", true, "Mensa-Pass-1", "Mensa-Pass-1",
                                "Der Service ist aktuell nicht erreichbar. Bitte versuchen Sie es "
                                "später noch einmal."},
                      RetryCase{"wrong_password", false, "Wrong-Pass-0", "",
                                "Benutzer oder Passwort falsch!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginDialogSignIn, TheDialogThatCameBackSignsInWithTheNewTry) {
  auto result = open();
  type("login_dialog_username", kCustomer);
  type("login_dialog_password", "Wrong-Pass-0");
  click("default_dialog_submit");
  run(300);
  ASSERT_NE(dialog(), nullptr);
  // Ready since the first submit, although that try failed. Following it from here records the
  // statuses of the second try.
  auto first = result.value();
  follow(first);
  type("login_dialog_password", kCustomerPassword);
  click("default_dialog_submit");
  run(300);
  EXPECT_EQ(host.openCount(), 0u);
  // The object the caller follows is the one that signs in and is stored.
  EXPECT_EQ(statuses[kCustomer].back(), "loggedIn");
  ASSERT_EQ(settings->users.size(), 1u);
  EXPECT_EQ(settings->users[0], first);
}

TEST_F(LoginDialogSignIn, ConnectedProfileIsSignedInAgainOnItsOwnConnection) {
  auto user = signedInCustomer();
  auto client = user->wampClient;
  // Signing the customer in may itself have looked up the environment, so the count is compared
  // with this starting value and not with zero.
  int lookups = environmentLookups;
  auto started = LoginDialog::authenticateUser(page, user);
  run(200);
  ASSERT_TRUE(started.isReady());
  started.value();
  EXPECT_EQ(user->wampClient, client);
  EXPECT_EQ(environmentLookups, lookups);
  EXPECT_EQ(statuses[kCustomer].back(), "loggedIn");
  EXPECT_EQ(host.openCount(), 0u);
}

TEST_F(LoginDialogSignIn, PageGoneBeforeTheFailureShowsNothing) {
  Reply held;
  answer("get.caller.client", [&held](const Ctx&, Reply r) { held = r; });
  auto user = profile(kCustomer, std::string(kCustomerPassword));
  follow(user);
  auto started = LoginDialog::authenticateUser(page, user);
  run(200);
  ASSERT_TRUE(started.isReady());
  // The sign-in's future is ready while the backend's answer is still held back: it does not wait
  // for the outcome. Without this check the test could pass with no call pending.
  ASSERT_NE(held, nullptr);
  // The page leaves the window while the sign-in waits for the backend.
  host.remove();
  held->error("wamp.error.authentication_failed");
  run(200);
  EXPECT_EQ(statuses[kCustomer].back(), "loggedOut: wamp.error.authentication_failed");
  EXPECT_EQ(host.openCount(), 0u);
  // With its page in place the same error clears the password; here, where no alert can be shown,
  // the profile keeps it.
  EXPECT_TRUE(user->password.has_value());
}

// A page that leaves as soon as its sign-in begins (a profile's page): its failure is still
// shown, over the window's page, the dialog back with the error, and an alert for a sign-in
// without a dialog.
TEST_F(LoginDialogSignIn, AFailureAfterThePageLeftIsShownOverTheWindow) {
  for (bool withDialog : {true, false}) {
    SCOPED_TRACE(withDialog ? "dialog" : "remembered profile");
    std::vector<Reply> held;
    // Registered again in each pass, because held belongs to the loop body and the handler of the
    // earlier pass refers to a vector that is gone.
    answer("get.caller.client", [&held](const Ctx&, Reply r) { held.push_back(r); });
    // The page of the window holds the page that starts the sign-in.
    host.remove();
    Gtk::Box window_page;
    auto* profilePage = Gtk::make_managed<Gtk::Label>("Profilseite");
    window_page.pack_start(*profilePage);
    host.add(window_page);
    window_page.show_all();
    run();
    // The dialog's pass starts without a password, which is typed below; the other pass carries it
    // in the profile, as a remembered one does.
    auto user = profile(kCustomer, withDialog ? std::optional<std::string>() : kCustomerPassword);
    if (withDialog) {
      auto result = LoginDialog::authenticateUserDialog(*profilePage, false, user);
      run();
      type("login_dialog_password", kCustomerPassword);
      click("default_dialog_submit");
    } else {
      unawaited(LoginDialog::authenticateUser(*profilePage, user));
    }
    run(300);
    // Exactly one call is waiting, so the sign-in has begun and not yet failed when the page is
    // taken away.
    ASSERT_EQ(held.size(), 1u);
    // The profile's page leaves.
    window_page.remove(*profilePage);
    run();
    held[0]->error("wamp.error.runtime_error");
    run(300);
    ASSERT_EQ(host.openCount(), 1u) << "the failure is shown nowhere";
    if (withDialog) {
      ASSERT_NE(dialog(), nullptr);
      EXPECT_EQ(labelText("login_dialog_password_error"),
                "Der Service ist aktuell nicht erreichbar. Bitte versuchen Sie es später noch "
                "einmal.");
    } else {
      EXPECT_NE(find("login_dialog_server_alert"), nullptr);
    }
    // Closes the dialog or alert and puts the fixture's page back. window_page ends with this
    // pass, so it has to leave the host first, and the next pass expects to find a page to remove.
    host.popTop();
    run();
    host.remove();
    host.add(page);
    run();
  }
}

TEST_F(LoginDialogSignIn, WithoutACatalogueTheChecksPassAndTextsAreEmpty) {
  // Must stand before open(), so that the dialog is built without a catalogue; the former one is
  // back when the test's scope ends.
  ScopedAppLocalizations none{nullptr};
  auto result = open();
  GtkWidget* label = find("login_dialog_username_label");
  ASSERT_NE(label, nullptr);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "");
  // Both fields are empty, which the first test shows to be refused. Without texts the checks have
  // no message to report, so the form goes through and the profile gets an empty customer number.
  click("default_dialog_submit");
  run(200);
  ASSERT_TRUE(result.isReady());
  ASSERT_NE(result.value(), nullptr);
  EXPECT_EQ(result.value()->username, "");
  // The router refuses the empty customer number: the dialog is back, without a text to say why.
  ASSERT_EQ(host.openCount(), 1u);
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(labelText("login_dialog_password_error"), "");
}

}  // namespace
}  // namespace mensalo

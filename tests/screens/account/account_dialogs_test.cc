/*
 * Drives the password, client group and contract dialogs, and the cards that open the first two,
 * by widget name, and checks what comes out: the dialog's future, the arguments of the backend
 * call or the URL handed to the launcher. A dialog's show returns a future that stays unready
 * while that dialog is open, so the tests pump with run() after opening and look at isReady()
 * after a submit or close. The card tests set the backend's reply with answer() before they submit
 * and read lastKwargs afterwards. Within a test the steps build on the dialog and user state left
 * by earlier ones, so they cannot be reordered freely. Expected texts are German.
 */
#include <gtest/gtest.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/textview.h>

#include <atk/atk.h>

#include "mensalo/embedding/channel_names.h"
#include "src/config/tenant_config.h"
#include "src/models/change_contract.h"
#include "src/screens/account/card_button_change_client_group.h"
#include "src/screens/account/card_button_change_password.h"
#include "src/screens/account/change_client_group_dialog.h"
#include "src/screens/account/change_contract_dialog.h"
#include "src/screens/account/change_password_dialog.h"
#include "src/services/util_service.h"
#include "tests/screens/support/account_fixture.h"
#include "tests/support/fake_channels.h"
#include "tests/support/picture_check.h"

namespace mensalo {
namespace {

using test::WidgetTester;
using testing::AccountFixture;

// One password with the verdict expected from both checks, the plain rule in UtilService and the
// dialog's error text.
struct PasswordCase {
  const char* text;
  bool valid;
  // The error's list of missing parts, empty when valid.
  const char* missing;
};

// Both functions are run on the same input so that they cannot drift apart: a password the rule
// accepts must give no error, and a refused one must give an error. German is set for the scope of
// the test because the error is compared word for word.
TEST(PasswordRules, EightCharactersOfEveryKindAndTheErrorNamesWhatIsMissing) {
  test::ComponentTestInit gtk;
  ScopedAppLocalizations german{lookupAppLocalizations("de")};
  // The first two rows sit on either side of the length limit: "Ab1!xyz" has 7 characters of all
  // four kinds and fails on length alone, while one more letter makes it valid. The next four each
  // lack one kind. The empty text lacks everything and so fixes the order in which the parts are
  // listed.
  const PasswordCase cases[] = {
      {"Ab1!xyz", false, "mindestens 8 Zeichen"},
      {"Ab1!xyzw", true, ""},
      {"Abcdefgh!jklmnop", false, "Ziffer"},
      {"abcdef1!", false, "Großbuchstabe"},
      {"ABCDEF1!", false, "Kleinbuchstabe"},
      {"Abcdefg1", false, "Sonderzeichen"},
      {"", false, "mindestens 8 Zeichen, Kleinbuchstabe, Großbuchstabe, Ziffer, Sonderzeichen"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UtilService::validatePassword(c.text), c.valid) << c.text;
    auto error = ChangePasswordDialog::newPasswordError(nullptr, c.text);
    if (c.valid) {
      EXPECT_FALSE(error) << c.text;
    } else {
      // ASSERT rather than EXPECT, as the next check dereferences the error.
      ASSERT_TRUE(error) << c.text;
      EXPECT_EQ(*error, std::string("Das Passwort ist nicht sicher genug (") + c.missing + ")")
          << c.text;
    }
  }
}

// Parts of a customer's name, each of which may be absent, and the text the dialog title should
// carry for them.
struct NameCase {
  std::optional<std::string> username;
  std::optional<std::string> given;
  std::optional<std::string> surname;
  const char* shown;
};

// The number goes in brackets behind a name but stands bare without one. Name parts are trimmed
// and blank ones dropped: " Mia " with a surname of two spaces gives "Mia (4711)", with no stray
// space before the bracket.
TEST(ChangePasswordDialogName, NameAndCustomerNumberAsFarAsKnown) {
  const NameCase cases[] = {
      {"4711", "Mia", "Sommer", "Mia Sommer (4711)"}, {"4711", " Mia ", "  ", "Mia (4711)"},
      {"4711", std::nullopt, std::nullopt, "4711"},   {std::nullopt, "Mia", "Sommer", "Mia Sommer"},
      {std::nullopt, std::nullopt, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    User user(UserArgs{.username = c.username});
    user.client = Client{};
    // With neither name part the client keeps no card at all, so the rows without a name also
    // cover a client whose vCard is unset.
    if (c.given || c.surname) {
      VCard card;
      card.names.push_back(testing::personName(c.given, c.surname));
      user.client->vCard = card;
    }
    EXPECT_EQ(ChangePasswordDialog::displayNameOf(&user), c.shown);
  }
  // A null user is allowed and gives an empty text.
  EXPECT_EQ(ChangePasswordDialog::displayNameOf(nullptr), "");
}

class AccountDialogsTest : public AccountFixture {};

// One dialog is taken through a refused submit and then an accepted one, so this also shows that a
// refusal leaves it usable.
TEST_F(AccountDialogsTest, ChangePasswordDialogKeepsAWeakPasswordAndAnswersAStrongOne) {
  namedCustomer();
  auto answer = ChangePasswordDialog::show(page);
  run();
  ASSERT_EQ(topName(), ChangePasswordDialog::kName);
  EXPECT_TRUE(findText("Passwort für Mia Sommer (4711) ändern"));
  EXPECT_TRUE(findText("ABBRECHEN"));
  // Both entries and their show/hide toggles must be reachable by keyboard and carry a name for
  // screen readers. The toggles show no text of their own that a reader could fall back on in this
  // check, so the accessible name is read directly.
  for (const char* name :
       {"change_password_dialog_old", "change_password_dialog_new",
        "change_password_dialog_old_toggle", "change_password_dialog_new_toggle"}) {
    GtkWidget* w = find(name);
    ASSERT_NE(w, nullptr) << name;
    EXPECT_TRUE(gtk_widget_get_can_focus(w)) << name;
    EXPECT_STRNE(atk_object_get_name(gtk_widget_get_accessible(w)), "") << name;
  }
  // The new password starts masked, and one click on its toggle makes it readable.
  EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(find("change_password_dialog_new"))));
  click("change_password_dialog_new_toggle");
  EXPECT_TRUE(gtk_entry_get_visibility(GTK_ENTRY(find("change_password_dialog_new"))));

  // The old password may stay empty: the backend judges it.
  type("change_password_dialog_new", "Kurz1!");
  // "Kurz1!" has all four kinds of character but a length of 6, so the error below names the
  // length alone.
  EXPECT_FALSE(shown("change_password_dialog_new_valid"));
  click("default_dialog_submit");
  // The weak password must not complete the future: the dialog stays open for another try.
  EXPECT_FALSE(answer.isReady());
  EXPECT_EQ(labelText("change_password_dialog_new_error"),
            "Das Passwort ist nicht sicher genug (mindestens 8 Zeichen)");
  test::writeSettledPng(root(), "change_password_dialog_error");

  type("change_password_dialog_new", "Neu-Pass-22");
  EXPECT_TRUE(shown("change_password_dialog_new_valid"));
  // Enter in the new field submits as the button does.
  gtk_widget_activate(find("change_password_dialog_new"));
  run();
  // Ready and non-empty are asserted one after the other, because the lines below read through
  // both the future and the optional inside it.
  ASSERT_TRUE(answer.isReady());
  ASSERT_TRUE(answer.value());
  EXPECT_EQ(answer.value()->oldPassword, "");
  EXPECT_EQ(answer.value()->newPassword, "Neu-Pass-22");
  EXPECT_EQ(host.openCount(), 0u);
}

TEST_F(AccountDialogsTest, ChangePasswordDialogTabGoesRoundEveryControl) {
  namedCustomer();
  auto answer = ChangePasswordDialog::show(page);
  run();
  ASSERT_EQ(topName(), ChangePasswordDialog::kName);
  // Each stop is an accessible role with its name, in the order Tab reaches them. An entry and its
  // toggle share a name, so the role is what tells them apart.
  const std::vector<test::TabStop> stops = {
      {"push button", "Schließen"},        {"password text", "Altes Passwort"},
      {"toggle button", "Altes Passwort"}, {"password text", "Neues Passwort"},
      {"toggle button", "Neues Passwort"}, {"push button", "ABBRECHEN"},
      {"push button", "PASSWORT ÄNDERN"},
  };
  EXPECT_TRUE(WidgetTester::hasTabStops(window.gobj(), stops));
  // With the check mark of a strong password shown, too.
  type("change_password_dialog_new", "Neu-Pass-22");
  // Without the mark on screen the second round would merely repeat the first, so the test stops
  // here if it is not shown.
  ASSERT_TRUE(shown("change_password_dialog_new_valid"));
  EXPECT_TRUE(WidgetTester::hasTabStops(window.gobj(), stops));
}

// Walks the card through a cancel, two kinds of refusal, a retry after a refusal and a fresh
// successful change. All of it uses one card and one user, so each part also checks that the one
// before left nothing behind.
TEST_F(AccountDialogsTest, ChangePasswordCardFlows) {
  auto user = namedCustomer();
  auto& card = place(new CardButtonChangePassword());
  const std::string cardName = std::string(CardButtonChangePassword::kName) + "_card";

  // Cancelled: nothing is sent.
  tap(cardName);
  ASSERT_EQ(topName(), ChangePasswordDialog::kName);
  click("change_password_dialog_cancel");
  EXPECT_EQ(host.openCount(), 0u);
  EXPECT_EQ(callCount("update.caller.password"), 0u);

  // What the backend sends along with its refusal, and the text that should then stand at the old
  // password.
  struct Refusal {
    Json details;
    const char* shown;
  };
  // A userMessage from the backend is shown as it is; details without one fall back to the card's
  // general text.
  const Refusal refusals[] = {
      {Json{{"userMessage", "Das alte Passwort stimmt nicht."}}, "Das alte Passwort stimmt nicht."},
      {Json::object(), "Passwort konnte nicht geändert werden."},
  };
  // A copy of the stored key, taken before any attempt, to show that a refused change leaves it
  // alone and to restore it later.
  const std::string key = *user->password;
  for (const auto& refusal : refusals) {
    // The details are copied into the handler, so it does not depend on the loop variable when the
    // reply is sent.
    answer("update.caller.password", [details = refusal.details](const Ctx&, Reply r) {
      r->error("mensalo.error.refused", Json::array(), details);
    });
    tap(cardName);
    type("change_password_dialog_old", "falsch");
    type("change_password_dialog_new", "Neu-Pass-22");
    click("default_dialog_submit");
    run();
    EXPECT_FALSE(card.running());
    EXPECT_EQ(*user->password, key);
    // The dialog is back alone, with both texts as typed and the refusal at the old password,
    // which has the focus for the next try.
    ASSERT_EQ(host.openCount(), 1u);
    // Asserted because the lines below read the entries of this dialog by name.
    ASSERT_EQ(topName(), ChangePasswordDialog::kName);
    EXPECT_EQ(entryText("change_password_dialog_old"), "falsch");
    EXPECT_EQ(entryText("change_password_dialog_new"), "Neu-Pass-22");
    EXPECT_EQ(labelText("change_password_dialog_old_error"), refusal.shown);
    EXPECT_TRUE(gtk_widget_is_focus(find("change_password_dialog_old")));
    test::writeSettledPng(root(), "change_password_refused");
    // Closed now: the focus goes back to the card the change was started from.
    click("change_password_dialog_cancel");
    EXPECT_EQ(host.openCount(), 0u);
    EXPECT_TRUE(gtk_widget_is_focus(find(cardName)));
  }

  // After a refusal the next try from the dialog that came back goes through.
  answer("update.caller.password", [](const Ctx&, Reply r) {
    r->error("mensalo.error.refused", Json::array(), Json{{"userMessage", "Falsch."}});
  });
  tap(cardName);
  type("change_password_dialog_old", "falsch");
  type("change_password_dialog_new", "Neu-Pass-22");
  click("default_dialog_submit");
  run();
  ASSERT_EQ(topName(), ChangePasswordDialog::kName);
  // Replaces the refusing reply while the dialog is open. Only the old password is typed again:
  // the new one was kept from the first try, and the check of the sent password below relies on
  // that.
  answer("update.caller.password", [](const Ctx&, Reply r) { r->result(); });
  type("change_password_dialog_old", kCustomerPassword);
  click("default_dialog_submit");
  run();
  EXPECT_EQ(topName(), CardButtonChangePassword::kSuccessDialogName);
  EXPECT_EQ(lastKwargs["update.caller.password"]["password"], "Neu-Pass-22");
  click("default_dialog_submit");
  // The stored key follows the new password; the next change starts from it.
  user->password = key;
  // Key and salt go back as a pair, so that kCustomerPassword counts as the old password once more
  // in the second round.
  user->salt = kCustomerSalt;

  answer("update.caller.password", [](const Ctx&, Reply r) { r->result(); });
  // Drops the storage calls recorded so far, so that the saved text checked below comes from this
  // change and not from the one before.
  storage.calls.clear();
  tap(cardName);
  type("change_password_dialog_old", kCustomerPassword);
  type("change_password_dialog_new", "Neu-Pass-22");
  click("default_dialog_submit");
  run();
  EXPECT_EQ(lastKwargs["update.caller.password"]["password"], "Neu-Pass-22");
  EXPECT_EQ(topName(), CardButtonChangePassword::kSuccessDialogName);
  EXPECT_TRUE(findText("Passwort geändert"));
  EXPECT_FALSE(card.running());
  // The renewed key is stored.
  EXPECT_EQ(Json::parse(savedText())["users"][0]["password"],
            AuthenticationService::storedKey("Neu-Pass-22", kCustomerSalt));
  test::writeSettledPng(root(), "change_password_success");
  click("default_dialog_submit");
  EXPECT_EQ(host.openCount(), 0u);
}

// The order matters to the callers: index 0 in the combo box is "group/7" and index 1 is
// "group/8".
std::vector<ClientGroup> offeredGroups() {
  ClientGroup a;
  a.id = "group/7";
  a.name = "7a";
  ClientGroup b;
  b.id = "group/8";
  b.name = "8b";
  return {a, b};
}

// Moves one dialog through its three kinds of answer, a chosen group, leaving, and a group that is
// not in the list, and checks that each switch clears what the previous choice had set.
TEST_F(AccountDialogsTest, ClientGroupDialogSwitchesAndAnswers) {
  namedCustomer();
  auto answer = ChangeClientGroupDialog::show(page, offeredGroups());
  run();
  auto* dialog = dynamic_cast<ChangeClientGroupDialog*>(host.topDialog());
  ASSERT_TRUE(dialog);
  // The same dialog is not opened twice.
  auto second = ChangeClientGroupDialog::show(page, offeredGroups());
  run();
  EXPECT_EQ(host.openCount(), 1u);
  ASSERT_TRUE(second.isReady());
  // The second show is answered at once with an empty value, while the first dialog stays open and
  // its future is untouched.
  EXPECT_FALSE(second.value());

  // Nothing is chosen yet, so there is nothing to submit and the button is hidden.
  EXPECT_FALSE(dialog->submitShown());
  // Glib::wrap hands back the C++ object that already belongs to the widget, which is why the cast
  // to the concrete type can succeed.
  auto* groups =
      dynamic_cast<Gtk::ComboBoxText*>(Glib::wrap(find("change_client_group_dialog_groups")));
  ASSERT_TRUE(groups);
  // Picks the second entry, "group/8".
  groups->set_active(1);
  run();
  EXPECT_TRUE(dialog->submitShown());
  ASSERT_TRUE(dialog->result().newClientGroup);
  EXPECT_EQ(dialog->result().newClientGroup->id, "group/8");
  test::writeSettledPng(root(), "change_client_group_dialog");

  // Leaving drops the chosen group.
  gtk_switch_set_active(GTK_SWITCH(find("change_client_group_dialog_leave")), TRUE);
  run();
  EXPECT_FALSE(shown("change_client_group_dialog_groups"));
  EXPECT_FALSE(shown("change_client_group_dialog_not_in_list"));
  EXPECT_TRUE(dialog->result().cancelContract);
  EXPECT_FALSE(dialog->result().newClientGroup);
  // The leave switch warns: on, it takes the error colours.
  EXPECT_TRUE(gtk_style_context_has_class(
      gtk_widget_get_style_context(find("change_client_group_dialog_leave")), "error"));
  test::writeSettledPng(root(), "change_client_group_dialog_leaving");
  // Leaving is switched off first, since the switch for a group not in the list is hidden while it
  // is on.
  gtk_switch_set_active(GTK_SWITCH(find("change_client_group_dialog_leave")), FALSE);
  run();

  // A group chosen before the group is said to be missing is no answer any more.
  groups->set_active(0);
  // Group "group/7" was chosen just before; the empty newClientGroup in the final answer shows
  // that this switch discarded it.
  gtk_switch_set_active(GTK_SWITCH(find("change_client_group_dialog_not_in_list")), TRUE);
  run();
  EXPECT_FALSE(shown("change_client_group_dialog_leave"));
  EXPECT_TRUE(shown("change_client_group_dialog_hint"));
  type("change_client_group_dialog_hint", "9c");
  click("default_dialog_submit");
  ASSERT_TRUE(answer.isReady());
  ASSERT_TRUE(answer.value());
  EXPECT_FALSE(answer.value()->cancelContract);
  EXPECT_FALSE(answer.value()->newClientGroup);
  EXPECT_EQ(answer.value()->hint, "9c");
}

// Covers the card's call to the backend for a cancel, for leaving and for a chosen group whose
// change is refused.
TEST_F(AccountDialogsTest, ClientGroupCardSendsTheChoiceAndReportsARefusal) {
  namedCustomer();
  place(new CardButtonChangeClientGroup(offeredGroups()));
  const std::string cardName = std::string(CardButtonChangeClientGroup::kName) + "_card";
  tap(cardName);
  click("change_client_group_dialog_cancel");
  EXPECT_EQ(callCount("set.caller.upgrade.client.group"), 0u);

  tap(cardName);
  gtk_switch_set_active(GTK_SWITCH(find("change_client_group_dialog_leave")), TRUE);
  run();
  click("default_dialog_submit");
  run();
  const Json& sent = lastKwargs["set.caller.upgrade.client.group"];
  EXPECT_EQ(sent["cancelContractOnClientGroupUpgrade"], true);
  // The key may be absent or null. contains has to come first, because reading a key that a const
  // Json does not have is not allowed.
  EXPECT_TRUE(!sent.contains("upgradeToClientGroupId") || sent["upgradeToClientGroupId"].is_null())
      << sent.dump();
  EXPECT_EQ(host.openCount(), 0u);

  // The backend's own message does not replace the card's text.
  answer("set.caller.upgrade.client.group", [](const Ctx&, Reply r) {
    r->error("wamp.error.runtime_error", Json::array(),
             {{"userMessage", "Gruppe 7a ist bereits voll"}});
  });
  tap(cardName);
  auto* groups =
      dynamic_cast<Gtk::ComboBoxText*>(Glib::wrap(find("change_client_group_dialog_groups")));
  ASSERT_TRUE(groups);
  // Picks the first entry, whose id "group/7" must then be the one sent.
  groups->set_active(0);
  run();
  click("default_dialog_submit");
  run();
  EXPECT_EQ(lastKwargs["set.caller.upgrade.client.group"]["upgradeToClientGroupId"], "group/7");
  EXPECT_EQ(alertMessage(), CardButtonChangeClientGroup::kFailedText);
}

// Shows the dialog three times with different links: a good one, an empty one and a file URL. The
// fake launcher stands in for the desktop and records each launch.
TEST_F(AccountDialogsTest, ContractDialogOpensOnceAndItsLinksPassThePolicy) {
  test::FakeChannels launcher;
  launcher.onSuccess(embedding::channels::kUrlLauncher, "launch", true);
  ChangeContract notice(TenantConfig::changeContractLink());
  notice.showChangeDialogInOrderSystem = true;
  notice.changeDialogContentApp = "<p>Ab August gelten neue Preise.</p><p>Mehr dazu im Portal.</p>";
  // The spaces around the link are deliberate: the launched URL below must come without them.
  notice.changeDialogContentAppLink = " https://portal.example.org/vertrag ";
  notice.changeDialogContentAppLinkName = "Zum Portal";
  service.changeContract = notice;

  auto shownFuture = ChangeContractDialog::show(page);
  run();
  ASSERT_EQ(topName(), ChangeContractDialog::kName);
  auto again = ChangeContractDialog::show(page);
  run();
  EXPECT_EQ(host.openCount(), 1u);
  // The second show ends at once and adds no dialog.
  EXPECT_TRUE(again.isReady());
  EXPECT_TRUE(findText("Wichtige Information"));
  test::writeSettledPng(root(), "change_contract_dialog");

  click("default_dialog_submit");
  run();
  auto launches = launcher.callsTo(embedding::channels::kUrlLauncher, "launch");
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].arguments["url"], "https://portal.example.org/vertrag");
  // Following the link does not close the dialog; its future becomes ready with the close button
  // further down.
  EXPECT_EQ(host.openCount(), 1u);
  EXPECT_FALSE(shownFuture.isReady());

  click("change_contract_dialog_close");
  EXPECT_TRUE(shownFuture.isReady());

  // An empty link does nothing; what the policy refuses is not handed to the desktop.
  EXPECT_FALSE(ChangeContractDialog::linkTarget("   "));
  notice.changeDialogContentAppLink = "";
  service.changeContract = notice;
  ChangeContractDialog::show(page);
  run();
  click("default_dialog_submit");
  notice.changeDialogContentAppLink = "file:///etc/passwd";
  service.changeContract = notice;
  click("change_contract_dialog_close");
  ChangeContractDialog::show(page);
  run();
  click("default_dialog_submit");
  run();
  // The launcher keeps its record for the whole test, so a count of 1 is the launch of the first
  // link: neither the empty link nor the file URL added one.
  EXPECT_EQ(launcher.callsTo(embedding::channels::kUrlLauncher, "launch").size(), 1u);
}

}  // namespace
}  // namespace mensalo

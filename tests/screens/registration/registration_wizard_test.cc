/*
 * These tests drive a registration wizard through its widgets and compare what is on screen with
 * the state behind it, and where a request is sent, with what the test backend received. A test
 * sets tenant or language first, calls start(), picks a school and then walks the steps in order,
 * filling a page before pressing Forward, because a step opens only when the one before it has
 * passed. The helper class wraps the common walks, so a test can begin at the page it is about.
 * Sending ends in asynchronous waits, and the time-out test moves the fixture's clock by hand.
 * Steps are counted from 0, which makes the contract step 4 for a school with bank data and 3 for
 * one without.
 */
#include <gtest/gtest.h>
#include <gtkmm/checkbutton.h>

#include <set>

#include "src/config/tenant_config.h"
#include "src/services/public_data_service.h"
#include "src/widgets/content_screen.h"
#include "src/widgets/drop_down.h"
#include "tests/screens/registration/registration_screen_fixture.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo::testing {
namespace {

// atk_object_ref_state_set hands over a reference of its own, so the answer is read first and the
// set is released before returning. The result is a snapshot: after the form changes, the function
// has to be called again.
bool hasState(AtkObject* object, AtkStateType state) {
  AtkStateSet* states = atk_object_ref_state_set(object);
  const bool found = atk_state_set_contains_state(states, state);
  g_object_unref(states);
  return found;
}

using Reply = std::shared_ptr<wamp::LocalRouter::Reply>;

class RegistrationWizardTest : public RegistrationScreenFixture {
 protected:
  // Copies the titles out so that a test can compare number, order and wording of the steps in one
  // expectation.
  std::vector<std::string> stepTitles() {
    std::vector<std::string> titles;
    for (const auto& step : state().steps)
      titles.push_back(step.title);
    return titles;
  }
  // Reads the chip's own sensitive flag, not whether a parent is insensitive. The index is that of
  // the step in state().steps.
  bool chipSensitive(int index) {
    return gtk_widget_get_sensitive(GTK_WIDGET(wizard->stepHeader()->chip(index)->gobj()));
  }
  // The institution step of Lindenpark with group 1a, passed.
  void throughInstitution() {
    // Group 1a belongs to this school, so the school has to be chosen first. A failed ASSERT in a
    // helper ends only the helper; the calling test goes on with the failure recorded.
    chooseSchool("linden", "Grundschule am Lindenpark");
    chooseGroup("Klasse 1a");
    forward();
    ASSERT_EQ(state().currentStep, 1);
  }
  // Stops on the contract page with the contract not yet accepted and nothing sent. The index
  // check after each Forward names the step that refused, rather than letting a later page fail
  // for an unclear reason. It needs a school with bank data, as a four-step wizard has no step 4.
  void throughAllSteps() {
    throughInstitution();
    fillClient();
    forward();
    ASSERT_EQ(state().currentStep, 2);
    fillInvoice();
    forward();
    ASSERT_EQ(state().currentStep, 3);
    fillBank();
    forward();
    ASSERT_EQ(state().currentStep, 4);
  }
  Gtk::CheckButton* contractBox() {
    GtkWidget* w = find("registration_accept_contract");
    return w ? dynamic_cast<Gtk::CheckButton*>(Glib::wrap(w)) : nullptr;
  }
  // Sends the filled wizard; the backend holds the registration in held without answering.
  void sendHeld() {
    // Activating the box toggles it, so this helper expects the contract page with the box still
    // clear. Called with the box ticked it would switch Send off.
    activate("registration_accept_contract");
    desk->registerAnswer = [this](const Json&, Reply reply) { held.push_back(reply); };
    // The handler has to be in place before Send is pressed; otherwise the backend would answer in
    // its usual way and nothing would be held.
    activate("registration_button_send");
    // Returns only once the backend has the request, so the caller knows that it is under way and
    // unanswered. The count of exactly one also means that held must be empty before the call.
    ASSERT_TRUE(waitFor([&] { return held.size() == 1; }));
  }
  // Replies not yet given. The shared pointers keep them alive after the handler returns, so a
  // test can answer one later through held[0]->result() or leave it open until the time-out.
  std::vector<Reply> held;
  // A missing button and a disabled one both give false. A test that expects false therefore
  // doesn't prove that the button is on the page.
  bool sendEnabled() {
    GtkWidget* send = find("registration_button_send");
    return send != nullptr && gtk_widget_get_sensitive(send);
  }
};

TEST_F(RegistrationWizardTest, SchoolSearchLeadsToTheStepsOfTheSchoolWithBankData) {
  start();
  // Before a school is set the wizard shows its search and the tabs; choosing one swaps these for
  // the school's card and its steps.
  EXPECT_TRUE(shown("registration_selection_view"));
  EXPECT_TRUE(shown("registration_tab_bar"));
  chooseSchool("linden", "Grundschule am Lindenpark");
  EXPECT_EQ(stepTitles(), (std::vector<std::string>{"Einrichtung wählen", "Kundendaten",
                                                    "Abrechnungsdaten", "Bankdaten", "Vertrag"}));
  EXPECT_EQ(state().registration.schoolId, "school-lindenpark");
  EXPECT_FALSE(shown("registration_tab_bar")) << "the tabs go once a school is set";
  EXPECT_TRUE(shown("registration_school_info_card"));
  EXPECT_EQ(state().currentStep, 0);
  // Starts at 1 because chip 0 belongs to the current step. The four later chips stay insensitive
  // until the step before each has passed.
  for (int i = 1; i < 5; ++i)
    EXPECT_FALSE(chipSensitive(i)) << i;
  // A chip that is not reachable does nothing.
  test::WidgetTester::click(GTK_WIDGET(wizard->stepHeader()->chip(2)->gobj()));
  EXPECT_EQ(state().currentStep, 0);
}

// Only vik has a registration picture of its own; the others show the generic one.
TEST_F(RegistrationWizardTest, TheHeaderIsTheGenericPictureWithoutOneOfTheTenants) {
  start(700, 760);
  // The cast gives null for a widget of another type, and the ASSERT stops the test before the
  // pointer is used.
  auto* content = dynamic_cast<ContentScreen*>(Glib::wrap(find("content_screen")));
  ASSERT_NE(content, nullptr);
  test::WidgetTester::settleLayout(GTK_WIDGET(content->gobj()));
  EXPECT_EQ(content->headerImagePath(), "assets/images/header/legal_notice.jpg");
}

TEST_F(RegistrationWizardTest, VikShowsItsOwnRegistrationPicture) {
  // Set before start(), so that the screen is built for this tenant and its branding.
  tenant = Tenant::vik;
  start(700, 760);
  auto* content = dynamic_cast<ContentScreen*>(Glib::wrap(find("content_screen")));
  ASSERT_NE(content, nullptr);
  // The picture is chosen for the window's size once the layout has run.
  test::WidgetTester::settleLayout(GTK_WIDGET(content->gobj()));
  // The expected path comes from the tenant's configuration, so replacing the picture there needs
  // no change here.
  EXPECT_EQ(content->headerImagePath(),
            TenantConfig::of(Tenant::vik).branding.registrationHeaderImage);
}

TEST_F(RegistrationWizardTest, WithoutBankDataTheWizardHasFourSteps) {
  start();
  // This school takes no bank data, so the bank step is left out and the contract moves from index
  // 4 to index 3.
  chooseSchool("sonnen", "Kita Sonnenblume");
  EXPECT_EQ(stepTitles(), (std::vector<std::string>{"Einrichtung wählen", "Kundendaten",
                                                    "Abrechnungsdaten", "Vertrag"}));
}

TEST_F(RegistrationWizardTest, ForwardMarksTheNextStepAndAFailingCheckMarksItRed) {
  start();
  chooseSchool("linden", "Grundschule am Lindenpark");
  // No group: the step fails with the group message.
  forward();
  EXPECT_EQ(alertText(), "Bitte wählen Sie Ihre Kundengruppe");
  // The alert is closed before the wizard is used again. The error mark on the step outlasts it
  // and goes only when a later check passes.
  closeAlert();
  EXPECT_TRUE(state().steps[0].hasError);
  EXPECT_EQ(state().currentStep, 0);
  chooseGroup("Klasse 1b");
  // The chosen group is kept twice, in the selection and in the registration that will be sent.
  // Both have to change together, or the page would show one group and the request carry another.
  EXPECT_EQ(state().selectedClientGroup->id, "group-lindenpark-1b");
  EXPECT_EQ(state().registration.clientGroup->id, "group-lindenpark-1b");
  forward();
  // A passed check does three things at once: it clears the step's error, makes the next step
  // reachable and moves there.
  EXPECT_FALSE(state().steps[0].hasError);
  EXPECT_TRUE(state().steps[1].reachable);
  EXPECT_EQ(state().currentStep, 1);
  // The line between two chips fills with progress. On step 1 connector 0 is full and connector 1,
  // which leads on to step 2, is half filled; it reaches 1.0 when step 2 is current.
  EXPECT_DOUBLE_EQ(wizard->stepHeader()->connectorFill(0), 1.0);
  EXPECT_DOUBLE_EQ(wizard->stepHeader()->connectorFill(1), 0.5);

  // The empty client form shows its messages and keeps the step.
  forward();
  EXPECT_TRUE(state().steps[1].hasError);
  EXPECT_EQ(state().currentStep, 1);
  GtkWidget* error = find("registration_client_name_error");
  ASSERT_NE(error, nullptr);
  EXPECT_TRUE(test::WidgetTester::isShown(error));
  EXPECT_EQ(labelText("registration_client_name_error"),
            "Bitte geben Sie den Namen des Essensteilnehmers an!");
  EXPECT_EQ(labelText("registration_date_of_birth_error"), "Bitte geben Sie ein Geburtsdatum an!");
  fillClient();
  forward();
  EXPECT_FALSE(state().steps[1].hasError);
  EXPECT_EQ(state().currentStep, 2);

  // Back needs no check; the header opens any reachable step.
  activate(currentPageButton("registration_button_back"));
  // Going back leaves step 2 reachable, which is why the click on its chip works here while the
  // same click did nothing before the steps had passed.
  EXPECT_EQ(state().currentStep, 1);
  test::WidgetTester::click(GTK_WIDGET(wizard->stepHeader()->chip(2)->gobj()));
  run();
  EXPECT_EQ(state().currentStep, 2);
}

// A finger drawn sideways, or a sideways touchpad swipe, shows the page beside the current one,
// and that page's step becomes the current one; a step not yet reachable is not swiped to.
TEST_F(RegistrationWizardTest, SwipingToAnotherPageMakesItsStepCurrent) {
  start();
  throughInstitution();
  fillClient();
  forward();
  ASSERT_EQ(state().currentStep, 2);
  GtkWidget* pages = find("registration_pages");
  ASSERT_NE(pages, nullptr);
  // Reads the page from the stack itself. The tests compare it with currentStep because a swipe
  // has to change both; one without the other would leave the header pointing at a different page.
  // A stack with no visible child gives an empty string.
  auto visiblePage = [&] {
    const char* name = gtk_stack_get_visible_child_name(GTK_STACK(pages));
    return std::string(name ? name : "");
  };

  // A finger moved 220 to the right pulls in the page before, so step 2 becomes step 1. The
  // touchpad further down works with the opposite sign: a positive sideways scroll goes forward.
  test::touchDragOn(pages, 220, 0);
  run();
  EXPECT_EQ(state().currentStep, 1);
  EXPECT_EQ(visiblePage(), "page_1");
  // A vertical move stays the page's.
  test::touchDragOn(pages, 0, -220);
  run();
  EXPECT_EQ(state().currentStep, 1);

  // One page per touchpad swipe, however far it goes; a pause starts the next swipe.
  GtkWidget* page = find("registration_page_1");
  // Three events 10 apart in time form one swipe. Together they move 0.6 + 0.6 + 3 = 4.2 sideways,
  // yet the wizard goes on by a single page, from 1 to 2. The small vertical share of 0.1 doesn't
  // keep the swipe from counting as sideways.
  test::smoothScrollOn(page, 0.6, 0.1, 1000);
  test::smoothScrollOn(page, 0.6, 0.1, 1010);
  test::smoothScrollOn(page, 3, 0, 1020);
  run();
  EXPECT_EQ(state().currentStep, 2);
  EXPECT_EQ(visiblePage(), "page_2");
  EXPECT_DOUBLE_EQ(wizard->stepHeader()->connectorFill(1), 1.0);
  // The contract step is not reachable yet: nothing beyond the billing page.
  test::smoothScrollOn(find("registration_page_2"), 3, 0, 2000);
  run();
  EXPECT_EQ(state().currentStep, 2);
  // The event time of 3000 is far enough from the last one at 2000 to begin a new swipe. This one
  // goes back, which shows that the refused swipe before it did not block the pages.
  test::smoothScrollOn(find("registration_page_2"), -3, 0, 3000);
  run();
  EXPECT_EQ(state().currentStep, 1);
}

TEST_F(RegistrationWizardTest, BankStepWithoutTheMandateFailsWithoutFieldMessages) {
  start();
  throughInstitution();
  fillClient();
  forward();
  fillInvoice();
  forward();
  ASSERT_EQ(state().currentStep, 3);
  // The bank fields appear only with the mandate accepted. Until then a failed check has no
  // visible field to put a message on, so only the step is marked.
  EXPECT_FALSE(shown("registration_bank_owner_name"));
  forward();
  EXPECT_TRUE(state().steps[3].hasError);
  EXPECT_EQ(entryText("registration_bank_iban"), "");
  EXPECT_FALSE(shown("registration_bank_iban_error"));
  // The fields keep their texts while the mandate is cleared again.
  fillBank();
  // fillBank() leaves the mandate accepted, so the first toggle clears it and hides the fields,
  // and the second brings them back with the IBAN still in place.
  activate("registration_accept_mandate");
  EXPECT_FALSE(shown("registration_bank_iban"));
  activate("registration_accept_mandate");
  EXPECT_EQ(entryText("registration_bank_iban"), "DE89370400440532013000");
  // Only the check digits differ from the valid number, 88 in place of 89. Length, country and
  // characters stay right, so it is the checksum that has to refuse it.
  type("registration_bank_iban", "DE88370400440532013000");
  forward();
  EXPECT_EQ(labelText("registration_bank_iban_error"), "Bitte geben Sie eine gültige IBAN an!");
  type("registration_bank_iban", "DE89370400440532013000");
  forward();
  EXPECT_EQ(state().currentStep, 4);
  EXPECT_EQ(currentPageButton("registration_button_forward"), nullptr)
      << "the contract page has Send instead";
}

// Forward with errors: the focus goes to the first field that says what is wrong (after the
// group's message, to the group tile), in reading order.
TEST_F(RegistrationWizardTest, AFailedForwardPutsTheFocusOnTheFirstFieldInError) {
  start();
  // As from the keyboard: Forward has the focus when it is pressed.
  auto forwardFromItsButton = [this] {
    // Moves the focus away from the fields first. Without this, a field that already had the focus
    // would satisfy the next expectation even if the failed check moved nothing.
    gtk_widget_grab_focus(currentPageButton("registration_button_forward"));
    forward();
  };
  chooseSchool("linden", "Grundschule am Lindenpark");
  forwardFromItsButton();
  closeAlert();
  // The focus is looked at only after the alert has been closed and the pending work has run,
  // since the tile gets it after the message.
  run();
  EXPECT_TRUE(gtk_widget_is_focus(find("registration_group_tile_card")));
  chooseGroup("Klasse 1a");
  forward();
  ASSERT_EQ(state().currentStep, 1);

  // One round of the loop below: what to type before pressing Forward, and the field that must
  // then have the focus.
  struct Step {
    const char* name;
    std::function<void()> fill;
    const char* focused;
  };
  // The rounds build on each other, so their order matters: what one types is still there in the
  // next. After the password alone the first name is the first empty field; with both names in, it
  // is the date of birth.
  const Step steps[] = {
      {"client, nothing typed", [] {}, "registration_password"},
      {"client, password only", [this] { type("registration_password", "Mittag-2026!"); },
       "registration_client_name"},
      {"client, names only",
       [this] {
         type("registration_client_name", "Mia");
         type("registration_client_surname", "Beispiel");
       },
       "registration_date_of_birth"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.fill();
    forwardFromItsButton();
    run();
    // On failure the message gives the name of the stop that has the focus instead.
    EXPECT_TRUE(gtk_widget_is_focus(find(step.focused)))
        << test::WidgetTester::focusedStop(window.gobj()).name;
    // And in view on its page, from the window's next frame on: the field is shown once the
    // frame has laid out the messages that move it.
    GtkWidget* page = find("registration_page_1");
    // Declared outside the condition so that the failure message can print the last position
    // measured.
    GdkRectangle b{};
    EXPECT_TRUE(pumpUntil(
        clock,
        [&] {
          // The position is relative to the page, and the field counts as in view only if it fits
          // as a whole: its top not above 0 and its bottom not below the page's height. It is
          // measured anew on each try, as the layout is still moving.
          b = test::boundsIn(find(step.focused), page);
          return b.y >= 0 && b.y + b.height <= gtk_widget_get_allocated_height(page);
        },
        2000))
        << "at " << b.y << " to " << b.y + b.height << " of "
        << gtk_widget_get_allocated_height(page);
  }
  fillClient();
  forward();
  ASSERT_EQ(state().currentStep, 2);
  // The second argument is the e-mail address. It lacks an "@" and is the one refused entry on an
  // otherwise filled page, so the focus must skip the fields before it.
  fillInvoice("Beispiel", "ohne-at-zeichen");
  forwardFromItsButton();
  EXPECT_TRUE(gtk_widget_is_focus(find("registration_invoice_mail")));
  type("registration_invoice_mail", "eltern@beispiel.example");
  forward();
  ASSERT_EQ(state().currentStep, 3);
  // Without the mandate nothing says why but the mandate itself.
  forwardFromItsButton();
  EXPECT_TRUE(gtk_widget_is_focus(find("registration_accept_mandate")));
  // With the mandate accepted the bank fields are shown and empty, so the next failed Forward can
  // go to the first of them and no longer stops at the mandate.
  activate("registration_accept_mandate");
  forwardFromItsButton();
  EXPECT_TRUE(gtk_widget_is_focus(find("registration_bank_owner_name")));
}

// A date chosen after a failed check drops that field's message, as typing does in a text field;
// the other date keeps its own.
TEST_F(RegistrationWizardTest, AChosenDateDropsItsFieldsMessage) {
  start();
  chooseSchool("linden", "Grundschule am Lindenpark");
  chooseGroup("Klasse 1a");
  forward();
  ASSERT_EQ(state().currentStep, 1);
  // Forward on the untouched form gives both date fields a message; the test needs both to tell a
  // cleared one from a kept one.
  forward();
  run();
  DateFormField* birth = dateField("registration_date_of_birth");
  // From here on the name start stands for this field and hides the fixture's start(), which has
  // to be called before.
  DateFormField* start = dateField("registration_start_food_distribution");
  ASSERT_FALSE(birth->errorText().empty());
  ASSERT_FALSE(start->errorText().empty());
  pickDay("registration_date_of_birth", date::year{2016} / 5 / 14);
  EXPECT_EQ(birth->text(), "14. Mai 2016");
  EXPECT_EQ(birth->errorText(), "");
  EXPECT_FALSE(start->errorText().empty());
  // The form's next check finds the date given.
  forward();
  run();
  EXPECT_EQ(birth->errorText(), "");
  EXPECT_FALSE(start->errorText().empty());
}

// The checks are the form's own: a landline, a mobile, a postcode and a BIC of any form and names
// of one character pass; only empty required fields and an e-mail without "@" do not.
TEST_F(RegistrationWizardTest, TheFormChecksWhatItAsksForAndNothingMore) {
  start();
  throughInstitution();
  type("registration_password", "Mittag-2026!");
  // A single blank is enough: the name is checked for being empty and isn't trimmed first.
  type("registration_client_name", " ");
  type("registration_client_surname", "X");
  // Both dates lie on the edge of what their pickers allow: the first day for a birth is 1 January
  // 1900, and the first day for the start of meals is today.
  pickDay("registration_date_of_birth", date::year{1900} / 1 / 1);
  pickDay("registration_start_food_distribution", DateFormField::today());
  forward();
  ASSERT_EQ(state().currentStep, 2) << "one character (a blank too) is a name";
  type("registration_invoice_name", "J");
  type("registration_invoice_surname", "B");
  type("registration_invoice_mobile", "keine");
  type("registration_invoice_phone", "0-0");
  type("registration_invoice_mail", "@");
  type("registration_invoice_street", "S");
  type("registration_invoice_number", "1");
  type("registration_invoice_zip", "X");
  type("registration_invoice_place", "B");
  forward();
  ASSERT_EQ(state().currentStep, 3) << "no form of a phone number or a postcode is asked for";
  // Accepted before typing, because the bank fields aren't shown without it.
  activate("registration_accept_mandate");
  type("registration_bank_owner_name", "J");
  type("registration_bank_owner_surname", "B");
  type("registration_bank_name", "B");
  type("registration_bank_bic", "??");
  // The IBAN has to be a valid one, since it is checked, unlike the BIC above it.
  type("registration_bank_iban", "DE89370400440532013000");
  forward();
  EXPECT_EQ(state().currentStep, 4) << "the BIC is not checked";
}

// The summary writes each line as the user's language does, with neutral forms.
TEST_F(RegistrationWizardTest, TheSummaryInFrench) {
  // The French texts apply while this object lives, so it is kept for the whole test. It and the
  // language setting both come before start(), so that the pages are built in French.
  ScopedAppLocalizations french{lookupAppLocalizations("fr")};
  settings->languageCode = "fr";
  start();
  throughAllSteps();
  const std::string summary = wizard->cards()->contractSummaryText();
  EXPECT_NE(summary.find("Emplacement\u202f: Grundschule am Lindenpark\nGroupe de clients\u202f: "
                         "Klasse 1a"),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find("Date de naissance\u202f: 14 mai 2016"), std::string::npos) << summary;
  test::writeCheckedPng(root(), "registration_8_contract_fr");
}

TEST_F(RegistrationWizardTest, SendIsEnabledOnlyWithTheContractAccepted) {
  start();
  throughAllSteps();
  EXPECT_FALSE(sendEnabled());
  activate("registration_accept_contract");
  EXPECT_TRUE(sendEnabled());
  // The second press takes the acceptance back, so Send follows the box in both directions and
  // doesn't stay on once it was enabled.
  activate("registration_accept_contract");
  EXPECT_FALSE(sendEnabled());
}

TEST_F(RegistrationWizardTest, ANewCustomerRegistersAndSeesTheNotice) {
  start();
  throughAllSteps();
  std::string summary = wizard->cards()->contractSummaryText();
  EXPECT_NE(summary.find("Standort: Grundschule am Lindenpark\nKundengruppe: Klasse 1a"),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find("Geboren am 14. Mai 2016"), std::string::npos) << summary;
  EXPECT_NE(summary.find("E-Mail-Adresse: eltern@beispiel.example"), std::string::npos);
  EXPECT_TRUE(shown("registration_files_card"));
  activate("registration_accept_contract");
  activate("registration_button_send");
  // The answer comes asynchronously, so the test waits for the state before it looks at the notice
  // or at what the backend recorded.
  ASSERT_TRUE(waitFor([&] { return state().registrationDone; }));
  EXPECT_TRUE(shown("registration_success_notice"));
  // Stops the test unless there is exactly one entry, as the next line reads the first.
  ASSERT_EQ(desk->registered.size(), 1u);
  const Json& model = desk->registered[0];
  EXPECT_EQ(model["schoolId"], "school-lindenpark");
  EXPECT_EQ(model["clientGroup"]["id"], "group-lindenpark-1a");
  EXPECT_EQ(model["acceptContract"], true);
  EXPECT_EQ(model["acceptMandate"], true);
  EXPECT_EQ(model["password"], "Mittag-2026!");
  EXPECT_EQ(model["clientName"], "Mia");
  // Dates travel as midnight with no time zone, so 14 May 2016 becomes 2016-05-14T00:00:00.000.
  EXPECT_EQ(model["clientDateOfBirth"], "2016-05-14T00:00:00.000");
  EXPECT_EQ(model["startFoodDistribution"], "2026-04-01T00:00:00.000");
  EXPECT_EQ(model["clientEmail"], "eltern@beispiel.example");
  // The address typed on the billing page is sent as clientEmail, and the model has no second key
  // for it.
  EXPECT_FALSE(model.contains("invoiceEmailAddress"));
  EXPECT_EQ(model["invoiceOnline"], true);
  EXPECT_EQ(model["bankAccount"]["iban"], "DE89370400440532013000");
  EXPECT_EQ(model["bankAccount"]["owner"]["names"][0]["surname"], "Beispiel");
  // No remark was typed, and an empty one is left out of the model instead of being sent as an
  // empty string.
  EXPECT_FALSE(model.contains("clientGroupInfo"));
  activate("registration_notice_success_button");
  EXPECT_EQ(location(), "/login");
}

TEST_F(RegistrationWizardTest, ARefusedRegistrationKeepsEveryFieldAndCanBeSentAgain) {
  start();
  throughInstitution();
  fillClient();
  forward();
  // The steps are walked one by one here because throughAllSteps() fills in the usual billing
  // surname, and this one makes the backend refuse.
  fillInvoice("Abgelehnt");
  forward();
  fillBank();
  forward();
  activate("registration_accept_contract");
  activate("registration_button_send");
  ASSERT_TRUE(waitFor([&] { return host.openCount() > 0; }));
  EXPECT_EQ(alertText(), "Für diese Angaben ist keine Registrierung möglich.");
  // The refusal is shown to the person, and the password that was part of the request must not
  // turn up in its text.
  EXPECT_EQ(alertText().find("Mittag-2026!"), std::string::npos);
  closeAlert();
  // Send comes back only after the failed attempt has finished, so this is awaited and not checked
  // at once.
  ASSERT_TRUE(waitFor([&] { return sendEnabled(); }));
  EXPECT_FALSE(state().registrationDone);
  EXPECT_EQ(state().texts.invoiceSurname, "Abgelehnt");
  EXPECT_EQ(state().texts.bankIban, "DE89370400440532013000");
  EXPECT_TRUE(desk->registered.empty());
}

TEST_F(RegistrationWizardTest, RegisteredWithoutMailEndsInTheNoticeAfterTheInformation) {
  start();
  throughInstitution();
  fillClient();
  forward();
  // This address makes the backend accept the registration but report that no mail went out. That
  // counts as a success with an extra message, so the end state is the same as after a normal
  // registration.
  fillInvoice("Beispiel", "eltern@keine-mail.example");
  forward();
  fillBank();
  forward();
  activate("registration_accept_contract");
  activate("registration_button_send");
  ASSERT_TRUE(waitFor([&] { return host.openCount() > 0; }));
  EXPECT_EQ(alertText(),
            "Die Registrierung wurde erfolgreich abgeschlossen, aber keine Mail versandt.");
  closeAlert();
  ASSERT_TRUE(waitFor([&] { return state().registrationDone; }));
}

TEST_F(RegistrationWizardTest, SendPressedTwiceWhileSendingRegistersOnce) {
  start();
  throughAllSteps();
  sendHeld();
  EXPECT_FALSE(sendEnabled()) << "disabled while sending";
  // Even a press that reaches the screen while the button is off sends nothing more.
  unawaited(wizard->submit());
  run();
  waitFor([] { return true; });
  // Counted at both ends: the replies the backend holds and the calls that were made. A second
  // request would show up in at least one of them.
  EXPECT_EQ(held.size(), 1u);
  EXPECT_EQ(callsOf("public.register.client").size(), 1u);
  // Answering the held request with no error lets the first, single attempt finish normally.
  held[0]->result();
  ASSERT_TRUE(waitFor([&] { return state().registrationDone; }));
}

// An unanswered registration ends after the bridge's time-out: the person is told, and Send
// comes back for another try.
TEST_F(RegistrationWizardTest, AnUnansweredRegistrationTimesOutAndCanBeSentAgain) {
  start();
  throughAllSteps();
  sendHeld();
  // The waits above let the clock run a little already.
  clock.advance(PublicDataService::kRequestTimeoutMs - 500);
  // The clock now stands about 500 ms short of the limit. The margin is wide enough for the little
  // time the earlier waits used, so no alert may be open yet and Send must still be off.
  run(0);
  EXPECT_EQ(host.openCount(), 0u);
  EXPECT_FALSE(sendEnabled());
  // Adds the rest: (limit - 500) + 500 is the full limit, and the time already used by the waits
  // only puts the clock a little beyond it.
  clock.advance(500);
  ASSERT_TRUE(waitFor([&] { return host.openCount() > 0; }));
  EXPECT_EQ(alertText(), "Die Registrierung konnte nicht an den Server übertragen werden!");
  closeAlert();
  ASSERT_TRUE(waitFor([&] { return sendEnabled(); }));
  EXPECT_FALSE(state().registrationDone);
  // Removes the handler that holds requests, so the backend answers the second attempt by itself.
  // The first reply stays in held and is not answered.
  desk->registerAnswer = nullptr;
  activate("registration_button_send");
  ASSERT_TRUE(waitFor([&] { return state().registrationDone; }));
  // Only the second attempt is counted, since the held one was taken by the handler and not
  // recorded as registered.
  EXPECT_EQ(desk->registered.size(), 1u);
}

TEST_F(RegistrationWizardTest, AnotherSchoolDropsGroupAndRemarkTheSameSchoolKeepsThem) {
  start();
  chooseSchool("linden", "Grundschule am Lindenpark");
  chooseGroup("Klasse 2a");
  GtkWidget* remark = find("registration_client_group_info");
  ASSERT_NE(remark, nullptr);
  test::WidgetTester::typeText(remark, "Ganztag");
  run();
  // Choosing the same school again goes through the whole search once more, yet it must not count
  // as a change.
  chooseSchool("linden", "Grundschule am Lindenpark");
  EXPECT_EQ(state().selectedClientGroup->id, "group-lindenpark-2a");
  EXPECT_EQ(state().texts.clientGroupInfo, "Ganztag");
  chooseSchool("nord", "Gymnasium Nordstadt");
  // A group belongs to one school, so a change of school has to empty both copies of it. A group
  // left in the registration alone would be sent with the wrong school without being seen.
  EXPECT_FALSE(state().selectedClientGroup.has_value());
  EXPECT_FALSE(state().registration.clientGroup.has_value());
  EXPECT_EQ(state().texts.clientGroupInfo, "");
  // Looked up again, so that the check is made on the remark now on the page and doesn't depend on
  // the earlier widget outliving the change of school.
  GtkWidget* shownRemark = find("registration_client_group_info");
  ASSERT_NE(shownRemark, nullptr);
  // The text on screen is checked besides the state, as clearing one doesn't by itself clear the
  // other.
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(shownRemark));
  GtkTextIter a, b;
  gtk_text_buffer_get_bounds(buffer, &a, &b);
  EXPECT_STREQ(gtk_text_buffer_get_text(buffer, &a, &b, FALSE), "");
}

TEST_F(RegistrationWizardTest, RemarkFindsTheGroupOrTheStepAsksForOne) {
  start();
  chooseSchool("linden", "Grundschule am Lindenpark");
  GtkWidget* remark = find("registration_client_group_info");
  ASSERT_NE(remark, nullptr);
  // The group is required; the remark, which may stand in for it, is optional and says so.
  auto groupTitle = [this] {
    GtkWidget* tile = find("registration_group_tile_card");
    GtkWidget* title =
        tile ? test::WidgetTester::findByText(tile, "Kundengruppe / Klasse *") : nullptr;
    return title != nullptr ? std::string("Kundengruppe / Klasse *")
           : tile != nullptr && test::WidgetTester::findByText(tile, "Kundengruppe / Klasse")
               ? std::string("Kundengruppe / Klasse")
               : std::string("<none>");
  };
  EXPECT_EQ(groupTitle(), "Kundengruppe / Klasse *");
  EXPECT_EQ(labelText("registration_client_group_info_label"), "Bemerkung (optional)")
      << "an optional remark carries no required mark";
  // A remark that finds no group: no silent choice of the school's first group.
  test::WidgetTester::typeText(remark, "Klasse 9z");
  run();
  EXPECT_EQ(groupTitle(), "Kundengruppe / Klasse") << "a remark takes the group's mark away";
  EXPECT_EQ(labelText("registration_client_group_info_label"), "Bemerkung (optional)");
  // The remark has lifted the mark from the group, but it doesn't replace the group itself:
  // Forward still refuses when the search for "Klasse 9z" finds none.
  forward();
  EXPECT_EQ(alertText(), "Bitte wählen Sie Ihre Kundengruppe");
  closeAlert();
  EXPECT_TRUE(state().steps[0].hasError);
  EXPECT_FALSE(state().selectedClientGroup.has_value());
  // A remark that names a group's teacher finds that group.
  test::WidgetTester::typeText(find("registration_client_group_info"), "Yilmaz");
  run();
  // Forward takes the group found by the remark and moves on, although no group was picked by
  // hand.
  forward();
  ASSERT_EQ(state().currentStep, 1);
  EXPECT_EQ(state().selectedClientGroup->id, "group-lindenpark-1b");
  // The last search carries the new remark as its term and the id of the chosen school, so groups
  // of other schools can't be found.
  EXPECT_EQ(callsOf("public.get.client.groups").back(),
            (Json{{"id", "school-lindenpark"}, {"search", "Yilmaz"}}));
}

TEST_F(RegistrationWizardTest, OtherTenantsHaveNoRemarkAndMustPickAGroup) {
  // Set before start(), since the tenant decides whether the page has a remark at all.
  tenant = Tenant::plattora;
  start();
  chooseSchool("linden", "Grundschule am Lindenpark");
  EXPECT_EQ(find("registration_client_group_info"), nullptr);
  forward();
  EXPECT_EQ(alertText(), "Bitte wählen Sie Ihre Kundengruppe");
  closeAlert();
  // Without a remark there is no term to search for, so even the refused step asks the backend for
  // no groups.
  EXPECT_EQ(callsOf("public.get.client.groups").size(), 0u);
}

TEST_F(RegistrationWizardTest, ShopLimitShowsOnlyTheLimitThatIsSent) {
  start();
  chooseSchool("nord", "Gymnasium Nordstadt");
  chooseGroup("Jahrgang 5");
  forward();
  fillClient();
  type("registration_chip_id", "C-77");
  forward();
  ASSERT_EQ(state().currentStep, 2);
  auto* combo = dynamic_cast<DropDown*>(Glib::wrap(find("registration_shop_limit")));
  ASSERT_NE(combo, nullptr);
  // Row -1 means that nothing is chosen. A preselected first row would look like a choice although
  // no limit had been put in the registration.
  EXPECT_EQ(combo->activeRow(), -1) << "nothing chosen is shown as chosen";
  // A combo box that must be filled in, refused while nothing is chosen.
  AtkObject* limit = gtk_widget_get_accessible(GTK_WIDGET(combo->gobj()));
  EXPECT_EQ(atk_object_get_role(limit), ATK_ROLE_COMBO_BOX);
  EXPECT_TRUE(hasState(limit, ATK_STATE_REQUIRED));
  EXPECT_FALSE(hasState(limit, ATK_STATE_INVALID_ENTRY));
  // Fills the other billing fields, so that the missing limit is what holds the step back.
  fillInvoice();
  forward();
  EXPECT_EQ(state().currentStep, 2);
  EXPECT_TRUE(shown("registration_shop_limit_error"));
  EXPECT_TRUE(hasState(limit, ATK_STATE_INVALID_ENTRY));
  // Row 2 of the list stands for 6.5, the amount that must arrive in the registration.
  ASSERT_TRUE(test::chooseInDropDown(GTK_WIDGET(combo->gobj()), 2));
  run();
  EXPECT_EQ(state().registration.cashControlLimit, 6.5);
  EXPECT_FALSE(shown("registration_shop_limit_error")) << "a chosen limit takes the message away";
  forward();
  EXPECT_EQ(state().currentStep, 3);
  // The message goes as soon as a limit is chosen; the invalid state is looked at here after the
  // next check has passed.
  EXPECT_FALSE(hasState(limit, ATK_STATE_INVALID_ENTRY));
}

TEST_F(RegistrationWizardTest, DateBounds) {
  start();
  throughInstitution();
  // Taken from the field's own source of the date, so that test and picker agree on what today is.
  const date::year_month_day today = DateFormField::today();
  DateFormField* birth = dateField("registration_date_of_birth");
  ASSERT_NE(birth, nullptr);
  birth->openPicker();
  run();
  ASSERT_NE(picker(), nullptr);
  EXPECT_EQ(picker()->selectedDate(), today) << "opens at today";
  EXPECT_TRUE(picker()->selectable(date::year{1900} / 1 / 1));
  EXPECT_FALSE(picker()->selectable(date::year{1899} / 12 / 31));
  EXPECT_TRUE(picker()->selectable(today));
  // A calendar date can't have days added to it directly. It is turned into a day count first,
  // which also carries over the ends of months and years.
  EXPECT_FALSE(picker()->selectable(date::sys_days(today) + date::days{1}));
  // A day before the first allowed one isn't refused but moved to the nearest allowed day, here
  // from 1850 to 1 January 1900.
  picker()->select(date::year{1850} / 3 / 3);
  EXPECT_EQ(picker()->selectedDate(), (date::year{1900} / 1 / 1)) << "clamped";
  // Closes the picker without confirming, so the clamped day must not reach the field.
  host.dismissTop();
  run();
  EXPECT_EQ(birth->text(), "") << "a cancelled picker changes nothing";

  DateFormField* start = dateField("registration_start_food_distribution");
  start->openPicker();
  run();
  ASSERT_NE(picker(), nullptr);
  // The last allowed day is 1 January two years after the current year: with today in 2026 it is 1
  // January 2028, the text expected at the end. The day after it is refused.
  const date::year_month_day last =
      date::year_month_day{today.year() + date::years{2}, date::January, date::day{1}};
  EXPECT_FALSE(picker()->selectable(date::sys_days(today) - date::days{1}));
  EXPECT_TRUE(picker()->selectable(today));
  EXPECT_TRUE(picker()->selectable(last));
  EXPECT_FALSE(picker()->selectable(date::sys_days(last) + date::days{1}));
  picker()->select(last);
  picker()->confirm();
  run();
  EXPECT_EQ(state().startFoodDistribution, last);
  EXPECT_EQ(start->text(), "1. Januar 2028");
}

// Both date fields: typing goes on in the named picker, in the short form, and Enter takes it.
TEST_F(RegistrationWizardTest, ADateTypedIntoTheFieldIsTakenThroughTheNamedPicker) {
  start();
  throughInstitution();
  // One date field with what is typed and what must come of it. A null shown means that the text
  // in the field isn't compared.
  struct Case {
    const char* field;
    const char* typed;
    date::year_month_day day;
    const char* shown;
    const char* pickerName;
  };
  const date::year_month_day today = DateFormField::today();
  // Lies 31 days ahead, so it is in a later month yet within the allowed range, whatever today is.
  const date::year_month_day nextMonth =
      date::year_month_day(date::sys_days(today) + date::days{31});
  // Built without leading zeros, as in 1.5.2026, while the other case types 01.02.2015, so both
  // ways of writing are covered. The string has to outlive the table, which keeps only a pointer
  // to its characters.
  const std::string nextText = std::to_string(unsigned(nextMonth.day())) + "." +
                               std::to_string(unsigned(nextMonth.month())) + "." +
                               std::to_string(int(nextMonth.year()));
  const Case cases[] = {
      {"registration_date_of_birth", "01.02.2015", date::year{2015} / 2 / 1, "1. Februar 2015",
       "Geburtsdatum"},
      {"registration_start_food_distribution", nextText.c_str(), nextMonth, nullptr,
       "gewünschter Versorgungsbeginn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    GtkWidget* field = find(c.field);
    ASSERT_NE(field, nullptr);
    // The keys go to the window, not to the picker's entry, as they would from a person. The first
    // one opens the picker and the later ones land in it, and the entry is then compared with the
    // whole text to show that no key was lost on the way.
    gtk_widget_grab_focus(field);
    for (const char* k = c.typed; *k != '\0'; ++k)
      test::WidgetTester::pressKey(window.gobj(), gdk_unicode_to_keyval(static_cast<guchar>(*k)));
    run();
    ASSERT_NE(picker(), nullptr);
    GtkWidget* slot = find("dialog_slot");
    ASSERT_NE(slot, nullptr);
    AtkObject* layer = gtk_widget_get_accessible(slot);
    EXPECT_EQ(atk_object_get_role(layer), ATK_ROLE_DIALOG);
    EXPECT_STREQ(atk_object_get_name(layer), c.pickerName);
    EXPECT_EQ(entryText("date_picker_input"), c.typed);
    test::WidgetTester::pressKey(window.gobj(), GDK_KEY_Return);
    run();
    EXPECT_EQ(picker(), nullptr);
    if (c.shown != nullptr) {
      EXPECT_EQ(dateField(c.field)->text(), c.shown);
    }
  }
  // Checked after both rounds, so a second date written into the first field's place would be
  // noticed too.
  EXPECT_EQ(state().dateOfBirth, cases[0].day);
  EXPECT_EQ(state().startFoodDistribution, cases[1].day);
}

TEST_F(RegistrationWizardTest, AnEmojiTypedIntoAFieldIsDrawnNotABox) {
  start();
  throughInstitution();
  type("registration_client_name", "Mia \xF0\x9F\x8D\x9D");
  GtkWidget* entry = find("registration_client_name");
  ASSERT_NE(entry, nullptr);
  // Pango counts the characters for which it found no font and would draw a box. Zero means that
  // each character of the name has a glyph.
  EXPECT_EQ(pango_layout_get_unknown_glyphs_count(gtk_entry_get_layout(GTK_ENTRY(entry))), 0)
      << "no font of the set has the glyph";
  test::writeSettledPng(root(), "registration_client_emoji");
}

TEST_F(RegistrationWizardTest, PasswordIsCheckedWhileTypingAndTheEyeShowsIt) {
  start();
  throughInstitution();
  type("registration_password", "Abcdefg1");
  // The message comes without Forward being pressed and names in brackets what is lacking. Adding
  // "!" supplies it, and the message goes while typing as well.
  EXPECT_EQ(labelText("registration_password_error"),
            "Das Passwort ist nicht sicher genug! (Sonderzeichen)");
  type("registration_password", "Abcdefg1!");
  EXPECT_FALSE(shown("registration_password_error"));
  GtkWidget* entry = find("registration_password");
  EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(entry)));
  // The eye says that it shows the password, and is pressed while it does.
  AtkObject* eye = gtk_widget_get_accessible(find("registration_password_toggle"));
  EXPECT_STREQ(atk_object_get_name(eye), "Wunsch-Passwort anzeigen");
  EXPECT_EQ(atk_object_get_role(eye), ATK_ROLE_TOGGLE_BUTTON);
  EXPECT_FALSE(hasState(eye, ATK_STATE_CHECKED));
  activate("registration_password_toggle");
  // The eye changes the entry's visibility and its own checked state together, so a screen reader
  // is told the same as the eye sees.
  EXPECT_TRUE(gtk_entry_get_visibility(GTK_ENTRY(entry)));
  EXPECT_TRUE(hasState(eye, ATK_STATE_CHECKED));
}

// Tab reads the password field as it is seen: the text, then the eye at its end.
TEST_F(RegistrationWizardTest, TabReachesTheEyeAfterThePassword) {
  start();
  throughInstitution();
  using test::WidgetTester;
  // Keyboard focus is tested in the active window, so the window is made active before any Tab is
  // sent.
  WidgetTester::activate(window.gobj());
  gtk_widget_grab_focus(find("registration_password"));
  WidgetTester::pressTab(window.gobj());
  EXPECT_EQ(WidgetTester::focusedStop(window.gobj()).name, "Wunsch-Passwort anzeigen");
  // The eye lies over the field in a window of its own size, which cuts off what is drawn
  // outside it: its focus ring lies inside it.
  GtkWidget* eye = gtk_window_get_focus(window.gobj());
  ASSERT_NE(eye, nullptr);
  test::settle(GTK_WIDGET(window.gobj()));
  // The clip covers all that the eye draws, including its focus ring, and the allocation is the
  // room it was given. The four comparisons keep the first within the second on each side; a ring
  // reaching past an edge would be cut off there.
  GtkAllocation place, clip;
  gtk_widget_get_allocation(eye, &place);
  gtk_widget_get_clip(eye, &clip);
  EXPECT_GE(clip.x, place.x);
  EXPECT_GE(clip.y, place.y);
  EXPECT_LE(clip.x + clip.width, place.x + place.width);
  EXPECT_LE(clip.y + clip.height, place.y + place.height);
  WidgetTester::pressTab(window.gobj());
  EXPECT_EQ(WidgetTester::focusedStop(window.gobj()).name, "Anrede");
  // The last argument reverses the direction, as Shift+Tab does. The way back must pass the eye
  // too, before it reaches the text.
  WidgetTester::pressTab(window.gobj(), true);
  EXPECT_EQ(WidgetTester::focusedStop(window.gobj()).name, "Wunsch-Passwort anzeigen");
  WidgetTester::pressTab(window.gobj(), true);
  EXPECT_TRUE(gtk_widget_is_focus(find("registration_password")));
}

// Assistive technology learns which fields must be filled in, and which the check refused.
TEST_F(RegistrationWizardTest, RequiredAndRefusedFieldsSaySoToAssistiveTechnology) {
  start();
  throughInstitution();
  // Looks the field up by name on each call, so the state read is that of the widget now in the
  // page.
  auto states = [&](const char* name) { return gtk_widget_get_accessible(find(name)); };
  for (const char* name : {"registration_client_name", "registration_client_surname",
                           "registration_password", "registration_date_of_birth"}) {
    EXPECT_TRUE(hasState(states(name), ATK_STATE_REQUIRED)) << name;
    // Required from the start but not yet refused: an empty field becomes invalid only through a
    // check.
    EXPECT_FALSE(hasState(states(name), ATK_STATE_INVALID_ENTRY)) << name;
  }
  // Only the surname is filled in, so the failed check must mark the fields beside it and leave
  // this one unmarked.
  type("registration_client_surname", "Beispiel");
  forward();
  EXPECT_TRUE(hasState(states("registration_client_name"), ATK_STATE_INVALID_ENTRY));
  EXPECT_TRUE(hasState(states("registration_date_of_birth"), ATK_STATE_INVALID_ENTRY));
  EXPECT_FALSE(hasState(states("registration_client_surname"), ATK_STATE_INVALID_ENTRY));
  fillClient();
  forward();
  EXPECT_FALSE(hasState(states("registration_client_name"), ATK_STATE_INVALID_ENTRY));
  EXPECT_FALSE(hasState(states("registration_date_of_birth"), ATK_STATE_INVALID_ENTRY));
}

TEST_F(RegistrationWizardTest, EmailNeedsAnAtSign) {
  start();
  throughInstitution();
  fillClient();
  forward();
  // The other billing fields stay empty, so the step is refused in each round and the page remains
  // for the next one. The last round follows an accepted address and shows that the message comes
  // back.
  const std::pair<const char*, bool> cases[] = {
      {"eltern.beispiel.example", false}, {"@", true}, {"a@b", true}, {"", false}};
  for (const auto& [mail, passes] : cases) {
    type("registration_invoice_mail", mail);
    forward();
    EXPECT_EQ(shown("registration_invoice_mail_error"), !passes) << mail;
  }
}

TEST_F(RegistrationWizardTest, IbanFieldFiltersTypingAndPasting) {
  start();
  throughInstitution();
  fillClient();
  forward();
  fillInvoice();
  forward();
  activate("registration_accept_mandate");
  GtkWidget* iban = find("registration_bank_iban");
  // Blanks and hyphens are dropped and letters made capital while typing. 22 characters are left,
  // and the cursor stands behind the last of them.
  test::WidgetTester::typeText(iban, "de89 3704-0044 0532 0130 00");
  EXPECT_EQ(entryText("registration_bank_iban"), "DE89370400440532013000");
  EXPECT_EQ(gtk_editable_get_position(GTK_EDITABLE(iban)), 22);
  // A paste in the middle keeps the cursor after what was pasted.
  gtk_editable_delete_text(GTK_EDITABLE(iban), 0, -1);
  test::WidgetTester::typeText(iban, "DE0000", false);
  gtk_editable_set_position(GTK_EDITABLE(iban), 2);
  // Goes in as the place to insert and comes back as the place after the inserted text. Of the
  // four characters in " 89-" two survive, so it ends at 2 + 2 = 4, not at 6, and DE0000 becomes
  // DE890000.
  int at = 2;
  gtk_editable_insert_text(GTK_EDITABLE(iban), " 89-", -1, &at);
  EXPECT_EQ(entryText("registration_bank_iban"), "DE890000");
  EXPECT_EQ(at, 4);
  // Forty letters: the first 34 stay.
  gtk_editable_delete_text(GTK_EDITABLE(iban), 0, -1);
  int start = 0;
  gtk_editable_insert_text(GTK_EDITABLE(iban), std::string(40, 'x').c_str(), -1, &start);
  EXPECT_EQ(entryText("registration_bank_iban"), std::string(34, 'X'));
  // The position counts the characters kept, not the forty that were offered.
  EXPECT_EQ(start, 34);
}

// The controls a keyboard can reach on a page, in the tree (internal children included).
void collectFocusable(GtkWidget* widget, std::vector<GtkWidget*>& out) {
  // A hidden or insensitive widget ends the search for its whole subtree, since the keyboard can't
  // reach what it holds either.
  if (!gtk_widget_get_mapped(widget) || !gtk_widget_is_sensitive(widget)) return;
  // A scrolled window only hands the focus on to what it holds.
  if (gtk_widget_get_can_focus(widget) && !GTK_IS_SCROLLED_WINDOW(widget)) out.push_back(widget);
  if (GTK_IS_CONTAINER(widget)) {
    // GTK takes a plain C callback here, so the lambda captures nothing and receives the list
    // through the data pointer.
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer data) {
          collectFocusable(child, *static_cast<std::vector<GtkWidget*>*>(data));
        },
        &out);
  }
}

// Every control of every step is reached by Tab and has a name a screen reader can say.
TEST_F(RegistrationWizardTest, EveryControlOfTheStepsIsReachedByTabAndNamed) {
  start();
  // All steps have to be passed first, because the loop opens each page through its chip and a
  // chip works only for a reachable step.
  throughAllSteps();
  for (int step = 0; step < static_cast<int>(state().steps.size()); ++step) {
    activate(GTK_WIDGET(wizard->stepHeader()->chip(step)->gobj()));
    ASSERT_EQ(state().currentStep, step);
    // Time for the page change, as only mapped controls are collected below.
    run(400);
    GtkWidget* page = find("registration_page_" + std::to_string(step));
    ASSERT_NE(page, nullptr);
    std::vector<GtkWidget*> controls;
    collectFocusable(page, controls);
    // The header's chips are gathered along with the page, as they are part of the way through
    // each step.
    collectFocusable(GTK_WIDGET(wizard->stepHeader()->gobj()), controls);
    // Without this, an empty list would let the checks below pass without having tested anything.
    ASSERT_FALSE(controls.empty());
    std::set<GtkWidget*> reached;
    // Tab moves the focus only in the active window; other tests' windows may have taken it.
    test::WidgetTester::activate(window.gobj());
    // Clears the focus so that the round doesn't begin at the chip just activated.
    gtk_window_set_focus(window.gobj(), nullptr);
    // The number of presses is fixed and meant to exceed one round through the window, so a
    // control that traps the focus makes the test fail and not hang. Going round more than once
    // does no harm, since the set holds each control once.
    for (int press = 0; press < 400; ++press) {
      gtk_widget_child_focus(GTK_WIDGET(window.gobj()), GTK_DIR_TAB_FORWARD);
      if (GtkWidget* focus = gtk_window_get_focus(window.gobj())) reached.insert(focus);
    }

    for (GtkWidget* control : controls) {
      // Step, type and widget name together identify the control in a failure message, as the
      // pointer alone says nothing.
      const std::string what = "step " + std::to_string(step) + ": " + G_OBJECT_TYPE_NAME(control) +
                               " " + gtk_widget_get_name(control);
      EXPECT_TRUE(reached.count(control) > 0) << what << " is not reached by Tab";
      // A missing name and an empty one are refused alike, because a screen reader has nothing to
      // say for either.
      const char* name = atk_object_get_name(gtk_widget_get_accessible(control));
      EXPECT_TRUE(name != nullptr && *name != 0) << what << " has no accessible name";
    }
  }
}

}  // namespace
}  // namespace mensalo::testing

/*
 * Drives the registration pages the way a user would: helpers find widgets by name, type or press
 * keys, and run the main loop until the page has reacted. start() must come first, because it
 * builds the router and its first page, and state(), location() and the page helpers dereference
 * them. Small helpers build on each other: chooseSchool opens the search, search() types and
 * waits, pick() activates a result card. Failed assertions inside a helper leave only that helper,
 * so the test itself runs on.
 */
#pragma once

#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include "src/screens/registration/generic_search_screen.h"
#include "src/screens/registration/registration_cards.h"
#include "src/screens/registration/registration_client_group_search_screen.h"
#include "src/screens/registration/registration_school_search_screen.h"
#include "src/screens/registration/registration_screen.h"
#include "src/screens/registration/registration_step_header.h"
#include "src/widgets/date_form_field.h"
#include "src/widgets/date_picker_dialog.h"
#include "src/widgets/debounced_text_field.h"
#include "tests/screens/registration/registration_fixture.h"

namespace mensalo::testing {

// The registration pages of the signed-out area in a test router, against the simulator.
class RegistrationScreenFixture : public RegistrationFixture {
 protected:
  // Set before start() builds a page, since the tests compare German texts.
  RegistrationScreenFixture() { settings->languageCode = "de"; }

  void start(int width = 1000, int height = 760) {
    RouterConfig config;
    config.initialLocation = "/logout/registration";
    auto route = [](const std::string& path, const std::string& key, PageBuilder builder) {
      return RouteEntry(Route{path, key, std::move(builder), {}});
    };
    config.routes = {
        route("/login", "screen_login",
              [](const LocationState&) { return std::make_unique<Gtk::Label>("Login"); }),
        route("/logout/registration", "screen_registration",
              [this](const LocationState&) {
                auto page = std::make_unique<RegistrationScreen>();
                // The router takes the page, and this pointer only observes it. Each new visit to
                // the route builds another wizard and moves the pointer there.
                wizard = page.get();
                return page;
              }),
        route("/logout/registration/school", "screen_registration_school_search",
              [](const LocationState&) {
                return std::make_unique<RegistrationSchoolSearchScreen>();
              }),
        route("/logout/registration/client_group", "screen_client_group_search",
              [](const LocationState& state) {
                // The pointer form of any_cast gives null when extra is empty or holds another
                // type, where the reference form would throw. Such a visit, or a school without an
                // id, opens the search with an empty id.
                const School* school = std::any_cast<School>(&state.extra);
                return std::make_unique<RegistrationClientGroupSearchScreen>(
                    school ? school->id.value_or("") : "");
              }),
    };
    router = std::make_unique<Router>(std::move(config));
    show(router->view(), width, height);
    run();
    // The pages size their header picture on their first layout, which a loaded display runs late.
    test::WidgetTester::settleLayout(GTK_WIDGET(window.gobj()));
    run();
  }

  // Returns the live state and not a copy, so a waitFor condition that calls it again sees changes
  // made meanwhile.
  const RegistrationWizardState& state() { return wizard->state(); }
  std::string location() { return router->state().location(); }

  // A tappable card or a button, by the keyboard: focus and Enter (buttons by their signal).
  void activate(GtkWidget* widget) {
    ASSERT_NE(widget, nullptr);
    if (GTK_IS_BUTTON(widget)) {
      test::WidgetTester::click(widget);
    } else {
      // The key press goes to the window, which passes it to the focused widget, so the card must
      // have the focus first.
      gtk_widget_grab_focus(widget);
      test::WidgetTester::pressKey(window.gobj(), GDK_KEY_Return);
    }
    run();
  }
  void activate(const std::string& name) { activate(find(name)); }

  // Replaces what the field holds; typing the same field twice leaves only the second text.
  void type(const std::string& name, const std::string& text) {
    GtkWidget* w = find(name);
    ASSERT_NE(w, nullptr) << name;
    test::WidgetTester::typeText(w, text);
    run();
  }
  // The marker for a missing or different widget keeps that case apart from an entry that is
  // simply empty.
  std::string entryText(const std::string& name) {
    GtkWidget* w = find(name);
    return w != nullptr && GTK_IS_ENTRY(w) ? gtk_entry_get_text(GTK_ENTRY(w)) : "<none>";
  }
  std::string labelText(const std::string& name) {
    GtkWidget* w = find(name);
    return w != nullptr && GTK_IS_LABEL(w) ? gtk_label_get_text(GTK_LABEL(w)) : "<none>";
  }

  // Null when the page on top is no search, so helpers also use it to wait for a search to open.
  GenericSearchScreenBase* searchScreen() {
    return dynamic_cast<GenericSearchScreenBase*>(router->currentPage());
  }
  // The result cards of the search on top, in order, with the text each shows.
  std::vector<std::pair<GtkWidget*, std::string>> results() {
    std::vector<std::pair<GtkWidget*, std::string>> out;
    GenericSearchScreenBase* search = searchScreen();
    // Without a search on top the list is empty, which lets wait conditions call this at any time
    // after start().
    if (search == nullptr) return out;
    for (GtkWidget* card :
         test::WidgetTester::findAllByName(GTK_WIDGET(search->gobj()), search->key() + "_result")) {
      GtkWidget* text = test::WidgetTester::findByName(card, "registration_search_card_text");
      out.emplace_back(card, text ? gtk_label_get_text(GTK_LABEL(text)) : "");
    }
    return out;
  }
  // Types into the search on top and waits for the debounced search to end.
  void search(const std::string& text) {
    ASSERT_NE(searchScreen(), nullptr);
    test::WidgetTester::typeText(GTK_WIDGET(searchScreen()->searchField()->entry().gobj()), text);
    // Runs past the pause so that the search has begun. Without this, isSearching() could still be
    // false from before the typing and the wait would end at once.
    run(DebouncedTextField::kDebounceMs + 20);
    ASSERT_TRUE(waitFor([&] { return !searchScreen()->isSearching(); }));
  }
  // Takes the first card whose text matches exactly and returns right after activating it, because
  // the page may close and the remaining card pointers may then be stale.
  void pick(const std::string& shown) {
    for (auto& [card, text] : results()) {
      if (text == shown) {
        activate(card);
        return;
      }
    }
    ADD_FAILURE() << "no result " << shown;
  }

  // The school search from the selection view (or the institution card), a school picked, and
  // its options loaded.
  void chooseSchool(const std::string& query, const std::string& name) {
    // The selection view offers a search button, while a wizard that already has a school offers
    // its card instead. Both lead to the same search.
    if (shown("registration_select_search")) {
      activate("registration_select_search");
    } else {
      activate("registration_school_tile_card");
    }
    ASSERT_TRUE(waitFor([&] { return searchScreen() != nullptr; }));
    search(query);
    pick(name);
    // Being back on the wizard is not enough: the steps are filled only when the school's options
    // have arrived.
    ASSERT_TRUE(waitFor([&] { return router->currentPage() == wizard && !state().steps.empty(); }));
  }
  // Needs a chosen school. The group list loads on opening, so this waits for cards instead of
  // typing a query.
  void chooseGroup(const std::string& name) {
    activate("registration_group_tile_card");
    ASSERT_TRUE(waitFor([&] {
      return searchScreen() != nullptr && !searchScreen()->isSearching() && !results().empty();
    }));
    pick(name);
    ASSERT_TRUE(waitFor([&] { return router->currentPage() == wizard; }));
  }

  void forward() {
    activate(currentPageButton("registration_button_forward"));
    // The institution's check may ask the backend first.
    EXPECT_TRUE(waitFor([&] { return wizard->lastForward().isReady(); }));
  }
  // The named button of the page shown now.
  GtkWidget* currentPageButton(const std::string& name) {
    // Pages are named by their step, for example registration_page_2 for step 2. Searching below
    // that page keeps a button of the same name on another step from matching.
    GtkWidget* page = find("registration_page_" + std::to_string(state().currentStep));
    return page != nullptr ? test::WidgetTester::findByName(page, name) : nullptr;
  }

  // Glib::wrap gives the C++ object behind the GTK widget. The result is null both for a missing
  // field and for a widget of another type.
  DateFormField* dateField(const std::string& name) {
    GtkWidget* w = find(name + "_field");
    return w != nullptr ? dynamic_cast<DateFormField*>(Glib::wrap(w)) : nullptr;
  }
  DatePickerDialog* picker() { return dynamic_cast<DatePickerDialog*>(host.topDialog()); }
  // Opens the picker through the field itself, and the run lets the dialog reach the host before
  // picker() asks for it. The day takes effect through confirm(); select() only marks it in the
  // dialog.
  void pickDay(const std::string& field, const date::year_month_day& day) {
    DateFormField* f = dateField(field);
    ASSERT_NE(f, nullptr) << field;
    f->openPicker();
    run();
    ASSERT_NE(picker(), nullptr);
    picker()->select(day);
    picker()->confirm();
    run();
  }

  // Expects the client step to be on show. The password meets all five password rules, and the
  // first date is 14 May 2016, written as year, month, day.
  void fillClient() {
    type("registration_password", "Mittag-2026!");
    type("registration_client_name", "Mia");
    type("registration_client_surname", "Beispiel");
    pickDay("registration_date_of_birth", date::year{2016} / 5 / 14);
    pickDay("registration_start_food_distribution", date::year{2026} / 4 / 1);
  }
  // The defaults form a complete address; a test passes its own surname or mail to vary just that
  // part.
  void fillInvoice(const std::string& surname = "Beispiel",
                   const std::string& email = "eltern@beispiel.example") {
    type("registration_invoice_name", "Jonas");
    type("registration_invoice_surname", surname);
    type("registration_invoice_mail", email);
    type("registration_invoice_street", "Lindenallee");
    type("registration_invoice_number", "12a");
    type("registration_invoice_zip", "10115");
    type("registration_invoice_place", "Berlin");
  }
  void fillBank() {
    activate("registration_accept_mandate");
    type("registration_bank_owner_name", "Jonas");
    type("registration_bank_owner_surname", "Beispiel");
    type("registration_bank_name", "Beispielbank");
    // Typed in lower case and with blanks, the form a person might copy from paper. It is the
    // German number that the rules tests accept in either case.
    type("registration_bank_iban", "de89 3704 0044 0532 0130 00");
  }

  // Null until start() has run; not owned.
  RegistrationScreen* wizard = nullptr;
};

}  // namespace mensalo::testing

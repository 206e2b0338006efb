/*
 * Tests the school and group searches, from typing in the field to the choice landing in the
 * wizard. One part goes through the real pages and checks the calls recorded by the simulator. The
 * other shows a ScriptedSearchScreen without the router, where each search hands the test a
 * promise, so answers can arrive late, out of order or in bulk. In the routed tests start() comes
 * first, and waits cover the debounce, the backend and the page change.
 */
#include <gtest/gtest.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include "tests/screens/registration/registration_screen_fixture.h"

namespace mensalo::testing {
namespace {

class RegistrationSearchTest : public RegistrationScreenFixture {
 protected:
  // Copies only the texts, which stay valid after the cards have been rebuilt.
  std::vector<std::string> shownResults() {
    std::vector<std::string> texts;
    for (auto& [card, text] : results())
      texts.push_back(text);
    return texts;
  }
};

TEST_F(RegistrationSearchTest, SchoolSearchWaitsForThePauseAndSendsOneSearchPerBurst) {
  start();
  activate("registration_select_search");
  ASSERT_NE(searchScreen(), nullptr);
  EXPECT_EQ(searchScreen()->key(), "screen_registration_school_search");
  // The school search stays silent on opening, unlike the group search, which loads its list at
  // once.
  run(1000);
  EXPECT_TRUE(callsOf("public.get.schools").empty()) << "nothing until the first typing";
  GtkWidget* entry = GTK_WIDGET(searchScreen()->searchField()->entry().gobj());
  test::WidgetTester::typeText(entry, "g");
  run(100);
  test::WidgetTester::typeText(entry, "y", false);
  run(100);
  test::WidgetTester::typeText(entry, "m", false);
  // Each letter restarts the pause. The 200 ms between the first and last letter do not count: 10
  // ms before the pause after m ends there is still no call, and 20 ms later there is one, for the
  // whole text gym.
  run(DebouncedTextField::kDebounceMs - 10);
  EXPECT_TRUE(callsOf("public.get.schools").empty());
  run(20);
  ASSERT_TRUE(waitFor([&] { return !searchScreen()->isSearching(); }));
  ASSERT_EQ(callsOf("public.get.schools").size(), 1u);
  EXPECT_EQ(callsOf("public.get.schools")[0], (Json{{"search", "gym"}}));
  EXPECT_EQ(shownResults(), std::vector<std::string>{"Gymnasium Nordstadt"});
  // Clearing the field searches again with the empty text.
  search("");
  EXPECT_EQ(callsOf("public.get.schools").back(), (Json{{"search", ""}}));
  // An empty query is a real search and returns all four schools the simulator answers with; it
  // does not empty the list.
  EXPECT_EQ(shownResults().size(), 4u);
}

TEST_F(RegistrationSearchTest, TheSearchFieldShowsItsHintWhileEmptyAlsoWithTheFocus) {
  start();
  activate("registration_select_search");
  ASSERT_NE(searchScreen(), nullptr);
  GtkWidget* entry = GTK_WIDGET(searchScreen()->searchField()->entry().gobj());
  // Without the focus on the field, the test would show only the ordinary case of an unfocused
  // empty field.
  ASSERT_TRUE(gtk_widget_is_focus(entry));
  GtkWidget* hint = find("screen_registration_school_search_search_hint");
  ASSERT_NE(hint, nullptr);
  EXPECT_TRUE(test::WidgetTester::isShown(hint));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(hint)), "Suche");
  test::writeSettledPng(root(), "registration_school_search_empty");
  test::WidgetTester::typeText(entry, "gym");
  run();
  EXPECT_FALSE(test::WidgetTester::isShown(hint));
  test::WidgetTester::typeText(entry, "");
  run();
  EXPECT_TRUE(test::WidgetTester::isShown(hint));
  // The field is named by its hint; the hint's own text is not read out once more.
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(entry)), "Suche");
  EXPECT_EQ(atk_object_get_role(gtk_widget_get_accessible(hint)), ATK_ROLE_REDUNDANT_OBJECT);
}

TEST_F(RegistrationSearchTest, GroupSearchListsAllGroupsAtOnceAndTheDescriptionStandsInForAName) {
  start();
  chooseSchool("linden", "Grundschule am Lindenpark");
  activate("registration_group_tile_card");
  ASSERT_TRUE(waitFor([&] { return searchScreen() != nullptr && !results().empty(); }));
  EXPECT_EQ(searchScreen()->key(), "screen_client_group_search");
  // The id travels from the chosen school through the route's extra value into the request.
  EXPECT_EQ(callsOf("public.get.client.groups").at(0), (Json{{"id", "school-lindenpark"}}));
  EXPECT_EQ(shownResults(), (std::vector<std::string>{"Klasse 1a", "Klasse 1b", "Klasse 2a",
                                                      "Hortgruppe ohne Klasse"}));
  pick("Hortgruppe ohne Klasse");
  ASSERT_TRUE(waitFor([&] { return router->currentPage() == wizard; }));
  EXPECT_EQ(state().selectedClientGroup->id, "group-lindenpark-hort");
}

TEST_F(RegistrationSearchTest, LeavingTheSearchWithoutAChoiceKeepsTheSchool) {
  start();
  chooseSchool("linden", "Grundschule am Lindenpark");
  chooseGroup("Klasse 1a");
  activate("registration_school_tile_card");
  ASSERT_NE(searchScreen(), nullptr);
  // Escape closes the search without a result, which must not be treated as choosing nothing: both
  // the school and its group stay.
  test::WidgetTester::pressKey(window.gobj(), GDK_KEY_Escape);
  ASSERT_TRUE(waitFor([&] { return router->currentPage() == wizard && !state().steps.empty(); }));
  EXPECT_EQ(state().selectedSchool->id, "school-lindenpark");
  EXPECT_EQ(state().selectedClientGroup->id, "group-lindenpark-1a");
}

TEST_F(RegistrationSearchTest, TwoQuickTapsOnAResultCloseOnlyTheSearch) {
  start();
  // The wizard above another page, so that a second close would show that page.
  router->go("/login");
  // The push builds a second RegistrationScreen, and the fixture's wizard pointer now names that
  // one. The check below makes sure the later comparisons look at the page on top.
  router->push("/logout/registration");
  run();
  ASSERT_EQ(router->currentPage(), wizard);
  activate("registration_select_search");
  ASSERT_TRUE(waitFor([&] { return searchScreen() != nullptr; }));
  search("linden");
  ASSERT_FALSE(results().empty());
  GtkWidget* card = results().front().first;
  // Both taps land before the page closes.
  test::WidgetTester::tap(card);
  test::WidgetTester::tap(card);
  ASSERT_TRUE(waitFor([&] { return router->currentPage() == wizard && !state().steps.empty(); }));
  // Gives a second close that might still be queued the chance to happen. It would leave the login
  // page on top, and the next check would fail.
  run();
  EXPECT_EQ(router->currentPage(), wizard);
  EXPECT_EQ(state().selectedSchool->id, "school-lindenpark");
}

TEST_F(RegistrationSearchTest, GroupRouteWithoutASchoolSendsAnEmptyId) {
  start();
  // Pushed without an extra value, so the route finds no school and passes an empty id. The
  // request is still sent, and its failure reaches the user as an alert.
  router->push("/logout/registration/client_group");
  run();
  ASSERT_TRUE(waitFor([&] { return !callsOf("public.get.client.groups").empty(); }));
  EXPECT_EQ(callsOf("public.get.client.groups")[0], (Json{{"id", ""}}));
  ASSERT_TRUE(waitFor([&] { return host.openCount() > 0; }));
  EXPECT_EQ(alertText(), "Es konnten keine Kundengruppen geladen werden!");
}

// A search over texts whose answers the test releases in any order.
class ScriptedSearchScreen : public GenericSearchScreen<std::string> {
 public:
  // The callbacks keep a reference to the caller's list and a pointer to this object, so the list
  // must outlive the screen; the tests declare it first. The member selected is constructed after
  // the base class, so the base constructor must not call onSelected.
  explicit ScriptedSearchScreen(
      std::vector<std::pair<std::string, Promise<std::vector<std::string>>>>& calls)
      : GenericSearchScreen<std::string>(Params{
            .key = "scripted_search",
            .search =
                [&calls](Gtk::Widget&, const std::string& text) {
                  // A later search may move the stored promises to new memory. The tests therefore
                  // reach them by index and keep no reference across a search.
                  calls.emplace_back(text, Promise<std::vector<std::string>>());
                  return calls.back().second.future();
                },
            .itemBuilder =
                [](const std::string& item) { return Gtk::make_managed<Gtk::Label>(item); },
            .onSelected = [this](const std::string& item) { selected.push_back(item); },
            .searchOnOpen = false,
        }) {}
  std::vector<std::string> selected;
};

// Two searches are open at once, a as call 0 and ab as call 1. The newer answer arrives first and
// ends the searching state; the older one comes afterwards and must neither replace the results
// nor add to them.
TEST_F(RegistrationSearchTest, AnOlderSearchThatEndsLaterIsDroppedAndPlaceholdersCannotBeTapped) {
  std::vector<std::pair<std::string, Promise<std::vector<std::string>>>> calls;
  ScriptedSearchScreen screen(calls);
  show(screen);
  screen.runSearch("a");
  screen.runSearch("ab");
  run();
  ASSERT_EQ(calls.size(), 2u);
  auto placeholders = findAll("scripted_search_placeholder");
  EXPECT_EQ(placeholders.size(), 10u);
  // Placeholders stand in for cards while the answer is pending. They have no item behind them, so
  // a tap must not reach onSelected.
  test::WidgetTester::tap(placeholders[0]);
  EXPECT_TRUE(screen.selected.empty());
  calls[1].second.setValue({"new"});
  run();
  EXPECT_FALSE(screen.isSearching());
  calls[0].second.setValue({"old"});
  run();
  ASSERT_EQ(screen.results().size(), 1u);
  // The base class hands out results as std::any, so the type is named again here; a wrong type
  // would throw.
  EXPECT_EQ(std::any_cast<std::string>(screen.results()[0]), "new");
  GtkWidget* card = find("scripted_search_result");
  ASSERT_NE(card, nullptr);
  // The same card type does react once it holds a result, which shows that the earlier silence was
  // due to the placeholder.
  gtk_widget_grab_focus(card);
  test::WidgetTester::pressKey(window.gobj(), GDK_KEY_Return);
  run();
  EXPECT_EQ(screen.selected, std::vector<std::string>{"new"});
}

TEST_F(RegistrationSearchTest, LongResultListsAreBuiltAsTheyComeIntoView) {
  std::vector<std::pair<std::string, Promise<std::vector<std::string>>>> calls;
  ScriptedSearchScreen screen(calls);
  show(screen, 600, 500);
  // Called directly, so no debounce has to pass and the promise is there at once.
  screen.runSearch("");
  std::vector<std::string> many;
  for (int i = 0; i < 200; ++i)
    many.push_back("Schule " + std::to_string(i));
  calls[0].second.setValue(many);
  run();
  auto built = findAll("scripted_search_result").size();
  // Fewer than 200 cards shows that building is deferred, and at least one batch shows that it has
  // begun.
  EXPECT_LT(built, 200u);
  EXPECT_GE(built, GenericSearchScreenBase::kCardBatch);
  auto* scroller = GTK_SCROLLED_WINDOW(find("scripted_search_results"));
  GtkAdjustment* adjustment = gtk_scrolled_window_get_vadjustment(scroller);
  // Each batch appears once layout has measured the one before, on the display's own time.
  EXPECT_TRUE(waitFor([&] {
    // Upper is read anew in each round because the list grows with every batch. GTK limits the
    // value to upper less the page size, so this scrolls to the current end and brings the next
    // batch into view.
    gtk_adjustment_set_value(adjustment, gtk_adjustment_get_upper(adjustment));
    run(0);
    return findAll("scripted_search_result").size() >= 200;
  }));
  // The wait accepts 200 or more; the exact count here rules out a batch built twice.
  EXPECT_EQ(findAll("scripted_search_result").size(), 200u);
}

}  // namespace
}  // namespace mensalo::testing

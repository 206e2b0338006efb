/*
 * Tests the calendar from single day columns up to the whole screen, with a clock, router replies
 * and week data that the tests control. The column fixture builds columns in a plain box and
 * passes the service's changes on to them itself; the row fixture adds a pager, in which a column
 * may start with part of its cards and be completed later. The screen fixture shows the real
 * screen and compares the service's current day, the leftmost page and the header labels, which
 * must agree. Tests that need another plan set weekFor and reload the week before they open a
 * column.
 */
#include <atk/atk.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/togglebutton.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "src/extensions/icon_glyphs.h"
#include "src/models/food_day.h"
#include "src/screens/calendar/calendar_screen_state.h"
#include "src/screens/calendar/co2_footprint_dialog.h"
#include "src/screens/calendar/dish_info_dialog.h"
#include "src/screens/calendar/meal_group_list.h"
#include "src/services/calendar_dates.h"
#include "src/widgets/date_picker_dialog.h"
#include "src/widgets/day_pager.h"
#include "src/widgets/dish_rich_text.h"
#include "src/widgets/linked_day_scroll.h"
#include "src/widgets/shopping_cart_input.h"
#include "src/widgets/widget_frame_waiter.h"
#include "tests/screens/calendar/calendar_page.h"

namespace mensalo {
namespace {

using test::WidgetTester;
using Strings = std::vector<std::string>;

std::string a11yName(Gtk::Widget& widget) {
  // ATK returns null for a widget without a name, and a std::string must not be made from null.
  const char* name = atk_object_get_name(gtk_widget_get_accessible(widget.gobj()));
  return name ? name : "";
}

// ---- day columns ----

// Long groups on the first day, so that its column scrolls.
Json weekWithLongGroups(const TZDateTime& monday) {
  Json week = testing::weekMap(monday);
  for (auto& group : week["foodDays"][0]["mealsGroups"]) {
    // A copy of the first meal, so the changes below leave the original alone and appending to the
    // list cannot invalidate it. Twelve copies join the two dishes of each group, which makes 14.
    Json meal = group["meals"][0];
    for (int i = 3; i <= 14; ++i) {
      meal["mealId"] = "m" + std::to_string(i);
      // The meal ids repeat in both groups, so the dish id takes the group's id in front: "g1" and
      // 3 give "g13", "g2" and 3 give "g23".
      meal["dish"]["id"] = group["mealGroupId"].get<std::string>() + std::to_string(i);
      group["meals"].push_back(meal);
    }
  }
  return week;
}

// Takes the screen's part for a single column: it holds the column, listens to the service and
// replaces the column when a change cannot be shown in place.
class DayColumnTest : public test::CalendarPageTest {
 protected:
  // The week is loaded before any column is built, because a column is built from the index of a
  // loaded day.
  void SetUp() override {
    signInAndFollow();
    loadWeekOf(thisMonday);
    holder = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    show(*holder, 420, 900);
    columns = std::make_unique<CalendarDayColumns>(calendar, *holder);
    // As the screen does: what the service announces reaches the column.
    changes = calendar.onChange().listen([this](const CalendarChange& change) {
      // The pending state is handed over before the cards are told of the change, so that they
      // draw themselves with the new state.
      if (change.kind == CalendarChange::Kind::orderPending) {
        columns->setPendingOrderEvent(change.pending);
      }
      CardChanges cards;
      cards.add(change);
      // A false result means that the column cannot take the change in place; open(0) then puts a
      // new one there.
      if (column != nullptr && !column->showChanges(cards)) open(0);
    });
  }
  // The listener is cancelled first, since its callback uses the columns object that is dropped
  // next.
  void TearDown() override {
    changes.cancel();
    columns.reset();
  }

  DayColumn& open(int index) {
    // The old column is deleted before the new one is built. References and card pointers from an
    // earlier open() are therefore dead afterwards, and a test must finish with them or fetch them
    // again.
    for (Gtk::Widget* old : holder->get_children()) {
      holder->remove(*old);
      delete old;
    }
    column = dynamic_cast<DayColumn*>(columns->buildColumn(index));
    holder->pack_start(*column, true, true);
    column->show();
    // Returns once the clock's work and the frames have settled, so callers can read positions and
    // sizes at once.
    test::settleWith(clock, root());
    return *column;
  }
  // The week again, its first day's groups long enough for its column to scroll.
  void loadWeekWithLongGroups() {
    // Set before the reload, since the plan that comes back is made by this function.
    weekFor = weekWithLongGroups;
    reloadWeekOf(thisMonday);
  }
  // The week again, its first day's second dish ordered in several portions (a stepper card).
  void loadWeekWithAStepper() {
    weekFor = [](const TZDateTime& monday) {
      Json week = testing::weekMap(monday);
      // This is the second card of the first day: the tests reach its stepper through cards()[1],
      // while cards()[0] keeps its order button.
      week["foodDays"][0]["mealsGroups"][0]["meals"][1]["dish"]["allowMultipleDishOrders"] = true;
      return week;
    };
    reloadWeekOf(thisMonday);
    settings->cartHint = false;
  }

  Gtk::Box* holder = nullptr;
  std::unique_ptr<CalendarDayColumns> columns;
  // Null until open() is called. Tests that let a pager build their columns leave it null, and the
  // change listener then does nothing to the cards.
  DayColumn* column = nullptr;
  Subscription changes;
};

TEST_F(DayColumnTest, GroupsHoldTheirMealsAndHidingAGroupLastsAcrossColumns) {
  DayColumn& day = open(0);
  // The test week has two groups of two dishes on this day, hence four cards.
  ASSERT_EQ(day.groups()->sectionCount(), 2u);
  EXPECT_EQ(day.cards().size(), 4u);
  // One key made of day, group and meal serves to find the card and, behind a prefix, to name its
  // widget.
  const std::string key = CalendarService::buildDishPendingKey(
      *calendar.foodDays()[0], (*calendar.foodDays()[0]->mealsGroups)[0],
      (*(*calendar.foodDays()[0]->mealsGroups)[0].meals)[0]);
  ASSERT_NE(day.card(key), nullptr);
  EXPECT_EQ(day.card(key)->get_name(), "mealSliver_" + key);
  test::writeCheckedPng(root(), "calendar_day_column");

  // A screen reader meets each group's header before its cards, and the next header after them.
  {
    // The names come in the order a screen reader meets them, so positions in this list can be
    // compared.
    const Strings names = WidgetTester::shownAccessibleNames(GTK_WIDGET(day.gobj()));
    const std::string first = a11yName(*day.groupToggle(0));
    const std::string second = a11yName(*day.groupToggle(1));
    // The cards share this label, so a search from the front finds the first card and one from the
    // back finds the last.
    const std::string card =
        lookupAppLocalizations("de")->screen_calendar_button_label_nutrition_information();
    auto at = [&](const std::string& name) {
      // A name that is missing gives the size of the list, which is greater than any real
      // position.
      return std::find(names.begin(), names.end(), name) - names.begin();
    };
    // Turns a reverse position into a forward one: in a list of 6 with the last card at index 4,
    // the reverse search stops at offset 1, and 6 - 1 - 1 is 4. A missing card gives -1, which the
    // last comparison below refuses.
    const auto lastCard = names.rend() - std::find(names.rbegin(), names.rend(), card) - 1;
    ASSERT_LT(lastCard, static_cast<long>(names.size()));
    EXPECT_LT(at(first), at(card));
    EXPECT_LT(at(card), at(second));
    EXPECT_LT(at(second), lastCard);
  }

  Gtk::ToggleButton* eye = day.groupToggle(0);
  ASSERT_NE(eye, nullptr);
  EXPECT_TRUE(eye->get_active());
  WidgetTester::click(GTK_WIDGET(eye->gobj()));
  // The choice is kept in the service under the group's id, not in the column, which is why
  // columns built later and other days follow it.
  EXPECT_EQ(calendar.mealGroupVisibility().at("g1"), false);
  // A group may be hidden through the card itself or through its parent; either satisfies this
  // check.
  EXPECT_FALSE(day.card(key)->is_visible() && day.card(key)->get_parent()->is_visible());
  EXPECT_FALSE(eye->get_active());

  // Another day and a column built again show the group hidden too.
  DayColumn& again = open(0);
  EXPECT_FALSE(again.groupToggle(0)->get_active());
  EXPECT_FALSE(WidgetTester::isShown(GTK_WIDGET(again.card(key)->gobj())));
  DayColumn& tuesday = open(1);
  EXPECT_FALSE(tuesday.groupToggle(0)->get_active());
  EXPECT_TRUE(tuesday.groupToggle(1)->get_active());
  test::writeCheckedPng(root(), "calendar_day_column_hidden_group");
  // Showing the group again from Tuesday changes the same entry that was set from Monday.
  WidgetTester::click(GTK_WIDGET(tuesday.groupToggle(0)->gobj()));
  EXPECT_EQ(calendar.mealGroupVisibility().at("g1"), true);
}

TEST_F(DayColumnTest, ADayWithoutGroupsShowsTheNoMealCard) {
  weekFor = [](const TZDateTime& monday) {
    Json week = testing::weekMap(monday);
    // Two ways of having no groups: an empty list on the third day and no field at all on the
    // fourth. Both must lead to the same card.
    week["foodDays"][2]["mealsGroups"] = Json::array();
    week["foodDays"][3].erase("mealsGroups");
    return week;
  };
  reloadWeekOf(thisMonday);
  for (int index : {2, 3}) {
    DayColumn& day = open(index);
    EXPECT_TRUE(day.showsNoMealCard());
    EXPECT_TRUE(day.cards().empty());
    EXPECT_NE(WidgetTester::findByText(root(), "Keine Essenversorgung"), nullptr);
  }
  EXPECT_FALSE(open(0).showsNoMealCard());
}

TEST_F(DayColumnTest, HeadersStayPinnedWhileTheirGroupScrollsPast) {
  loadWeekWithLongGroups();
  DayColumn& day = open(0);
  MealGroupList& list = *day.groups();
  // The first group must be long enough that scrolling by 120 stays well inside it.
  ASSERT_GT(list.sectionTop(1), 300);
  auto adjustment = day.get_vadjustment();
  adjustment->set_value(120);
  WidgetTester::pump();
  // Positions are counted within the list, so a pinned header has the scroll value as its top,
  // while the second header still rests at the start of its section.
  EXPECT_EQ(list.headerTop(0), 120);
  EXPECT_EQ(list.headerTop(1), list.sectionTop(1));
  // At the group's end its header is pushed up; the next one takes over.
  adjustment->set_value(list.sectionTop(1) + 10);
  WidgetTester::pump();
  // The adjustment limits a value to its range, so the real position is read back instead of
  // assumed.
  const int top = static_cast<int>(adjustment->get_value());
  ASSERT_GT(top, list.sectionTop(1));
  // A header is 50 high. With its top at most at the next section's start minus 50, it ends where
  // that section begins and does not overlap the next header; the + 1 turns "less than" into "at
  // most".
  EXPECT_LT(list.headerTop(0), list.sectionTop(1) - 50 + 1);
  EXPECT_EQ(list.headerTop(1), top);
  test::writeCheckedPng(root(), "calendar_day_column_pinned_header");

  // A click on a pinned header is the header's, not that of the card it covers; its eye works.
  adjustment->set_value(120);
  WidgetTester::pump();
  ASSERT_EQ(list.headerTop(0), 120);
  DishCard* covered = day.cards()[0];
  auto* text = dynamic_cast<Gtk::Button*>(&covered->textArea());
  ASSERT_NE(text, nullptr);
  int textTop = 0;
  int ignored = 0;
  // Gives the top of the text area in the list's coordinates, the same ones that the presses below
  // use.
  ASSERT_TRUE(text->translate_coordinates(list, 0, 0, ignored, textTop));
  ASSERT_LT(textTop, 120);
  // A point of the text area under the header.
  const int y = 125;
  // At a scroll of 120 the header covers 120 to 170, and the text area reaches below 125 too. The
  // point lies in both, so a count of zero clicks proves that the header took them.
  ASSERT_GT(textTop + text->get_allocated_height(), y);
  int clicks = 0;
  auto counted = text->signal_clicked().connect([&clicks] { ++clicks; });
  // Both presses go to the list by position, not to a widget picked beforehand, so that the list
  // has to decide who gets them.
  for (int x : {40, 120}) {
    test::pressAt(GTK_WIDGET(list.gobj()), x, y);
    test::releaseAt(GTK_WIDGET(list.gobj()), x, y);
  }
  WidgetTester::pump();
  counted.disconnect();
  EXPECT_EQ(clicks, 0);
  // Measured from the right edge, where the eye stands, so the position holds for any width of the
  // list.
  const int eyeX = list.get_allocated_width() - MealGroupList::kMargin - 25;
  test::pressAt(GTK_WIDGET(list.gobj()), eyeX, y);
  test::releaseAt(GTK_WIDGET(list.gobj()), eyeX, y);
  WidgetTester::pump();
  EXPECT_EQ(calendar.mealGroupVisibility().at("g1"), false);
}

TEST_F(DayColumnTest, AFocusedCardComesIntoViewBelowItsPinnedHeader) {
  loadWeekWithLongGroups();
  DayColumn& day = open(0);
  MealGroupList& list = *day.groups();
  auto adjustment = day.get_vadjustment();
  // Scrolled into the first group, past its third card.
  DishCard* third = day.cards()[2];
  // Both allocations count from the same origin, so their difference is the card's top within the
  // list.
  const int thirdTop = third->get_allocation().get_y() - list.get_allocation().get_y();
  // The card's upper 40 pixels are now above the view, and the pinned header covers more of it.
  adjustment->set_value(thirdTop + 40);
  WidgetTester::pump();
  ASSERT_EQ(list.headerTop(0), thirdTop + 40);
  // The keyboard goes back to it (Shift+Tab does so): it shows under the header, not beneath it.
  third->textArea().grab_focus();
  WidgetTester::pump();
  // The scroll stops one header height above the card. With a card top of 400 it goes from 440 to
  // 350: the header covers 350 to 400 and the card starts right below.
  EXPECT_EQ(adjustment->get_value(), thirdTop - 50);
  EXPECT_EQ(list.headerTop(0) + 50, thirdTop);
}

TEST_F(DayColumnTest, HeadersFollowTheScrollingTheColumnsShare) {
  // The screen puts each column on the shared scroll controller of its day after building it.
  loadWeekWithLongGroups();
  WidgetFrameWaiter frames(*holder);
  LinkedDayScroll linked(frames, [] { return true; });
  // Given to the columns before open(), so that the column built there joins the shared scrolling.
  columns->setLinkedScroll(&linked);
  DayColumn& day = open(0);
  // The column must use the very adjustment kept under its date and index, not one of its own with
  // an equal value.
  ASSERT_EQ(day.get_vadjustment(),
            linked.getLinkedScrollController(LinkedDayScroll::dayKey(day.day()->deliveryDate, 0)));
  day.get_vadjustment()->set_value(120);
  WidgetTester::pump();
  EXPECT_EQ(day.groups()->headerTop(0), 120);
  // The shared scrolling is a local of this test, so the column that uses its adjustment is
  // removed before the test ends. Clearing the pointer keeps the change listener from touching a
  // deleted column.
  holder->remove(day);
  delete &day;
  column = nullptr;
}

// Columns made by a row for the frame it is drawing: the fixture's first day has long groups.
class RowColumnTest : public DayColumnTest {
 protected:
  // The long week is loaded and the pager laid out before any page exists. The page count is left
  // to first(), so a test can hide a group or scroll the days before the column is built.
  void SetUp() override {
    DayColumnTest::SetUp();
    loadWeekWithLongGroups();
    frames = std::make_unique<WidgetFrameWaiter>(*holder);
    linked = std::make_unique<LinkedDayScroll>(*frames, [] { return true; });
    columns->setLinkedScroll(linked.get());
    pager = Gtk::make_managed<DayPager>();
    holder->pack_start(*pager, true, true);
    pager->show();
    test::settleWith(clock, root());
    // The columns and the pager need each other: the columns are told their pager, and the pager
    // asks them for each page.
    columns->setPager(pager);
    pager->setPageBuilder([this](int i) { return columns->buildColumn(i); });
    pager->setDaysPerPage(1, 0);
  }
  void TearDown() override {
    // The columns go before the scrolling they share.
    holder->remove(*pager);
    delete pager;
    // The base drops the columns, which hold a plain pointer to the shared scrolling; only then
    // may that be reset.
    DayColumnTest::TearDown();
    linked.reset();
  }
  // Setting the page count builds the first page within the call. The column is returned before a
  // frame is drawn, so it can still be incomplete; the result is null if the page holds no day
  // column.
  DayColumn* first() {
    pager->setPageCount(static_cast<int>(calendar.foodDays().size()));
    return dynamic_cast<DayColumn*>(pager->builtPage(0));
  }
  // The card ids of the first day in the plan's order.
  Strings planOrder() const {
    // Walks the groups and then their meals, with the same key function that the cards are found
    // by, so the result compares directly with idsOf(). The day must have groups and meals.
    Strings ids;
    const FoodDay& day = *calendar.foodDays()[0];
    for (const MealGroup& group : *day.mealsGroups) {
      for (const Meal& meal : *group.meals)
        ids.push_back(CalendarService::buildDishPendingKey(day, group, meal));
    }
    return ids;
  }
  static Strings idsOf(const DayColumn& day) {
    Strings ids;
    for (DishCard* card : day.cards())
      ids.push_back(card->cardId());
    return ids;
  }

  // Declared before the scrolling that is made from it, so that it is destroyed later.
  std::unique_ptr<WidgetFrameWaiter> frames;
  std::unique_ptr<LinkedDayScroll> linked;
  DayPager* pager = nullptr;
};

TEST_F(RowColumnTest, BuildsTheCardsThatFillTheViewAndTheRestOnceDrawn) {
  // The second group is hidden: its cards, made late, are hidden as well.
  calendar.setMealGroupVisibility("g2", false);
  // Nothing has settled since the column was built, which is the state that the next checks need.
  DayColumn* day = first();
  ASSERT_NE(day, nullptr);
  ASSERT_FALSE(day->complete());
  const Strings all = planOrder();
  // The day has 28 dishes, two groups of 14. The early part must be more than 2 and less than 28,
  // without fixing a number that depends on card heights.
  const std::size_t early = day->cards().size();
  EXPECT_GT(early, 2u);
  EXPECT_LT(early, all.size());
  // What is built is the beginning of the plan.
  EXPECT_EQ(idsOf(*day), Strings(all.begin(), all.begin() + early));

  // Drawing the first part and running the loop brings the remaining cards.
  test::settleWith(clock, root());
  ASSERT_TRUE(day->complete());
  EXPECT_EQ(idsOf(*day), all);
  ASSERT_NE(day->groupToggle(1), nullptr);
  EXPECT_FALSE(day->groupToggle(1)->get_active());
  // The first group has 14 cards, so indexes 0 to 13 must be visible and 14 to 27 hidden, although
  // some of these were made after the group was hidden.
  const std::size_t firstGroup = (*calendar.foodDays()[0]->mealsGroups)[0].meals->size();
  const std::vector<DishCard*> built = day->cards();
  for (std::size_t i = 0; i < built.size(); ++i)
    EXPECT_EQ(built[i]->get_visible(), i < firstGroup) << built[i]->cardId();
  // Tab walks the whole day in reading order, the late cards included.
  std::vector<Gtk::Widget*> chain;
  // GTK marks focus chains as deprecated; the macros silence that warning for this one call.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  std::vector<Gtk::Widget*> focusChain = day->groups()->get_focus_chain();
  G_GNUC_END_IGNORE_DEPRECATIONS
  const std::vector<DishCard*> cards = day->cards();
  // One stop for each card and one for each of the two headers: 28 + 2 = 30. A late card missing
  // from the chain could not be reached with Tab.
  ASSERT_EQ(focusChain.size(), cards.size() + 2);
  EXPECT_EQ(focusChain.back(), cards.back());
  test::writeCheckedPng(root(), "calendar_day_column_built_in_two_steps");
}

TEST_F(RowColumnTest, AColumnOpeningScrolledDownIsBuiltWhole) {
  // The days scrolled to the middle: a column opens there, which needs its whole length.
  linked->applyLinkedFraction(0.5);
  DayColumn* day = first();
  ASSERT_NE(day, nullptr);
  // Checked without settling first: a column that opens at the top would still be incomplete at
  // this point.
  EXPECT_TRUE(day->complete());
  EXPECT_EQ(idsOf(*day), planOrder());
}

TEST_F(RowColumnTest, AColumnDroppedBeforeItsRestIsBuiltLeavesNothingBehind) {
  DayColumn* day = first();
  ASSERT_NE(day, nullptr);
  ASSERT_FALSE(day->complete());
  // Drawn once (the rest is then due), dropped before the loop gets to it.
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 10, 10);
  // Draws by hand onto a small surface, which runs the draw handlers without the main loop. The
  // remaining work is now waiting but has not run, as the next check confirms.
  gtk_widget_draw(GTK_WIDGET(day->groups()->gobj()), Cairo::Context::create(surface)->cobj());
  ASSERT_FALSE(day->complete());
  pager->setPageCount(0);
  // Now the loop gets to the waiting work, after the column is gone. It must not reach for the
  // deleted column or bring the page back.
  test::settleWith(clock, root());
  EXPECT_EQ(pager->builtPage(0), nullptr);
}

TEST_F(RowColumnTest, APushedChangeBeforeTheRestIsBuiltShowsInEveryCard) {
  DayColumn* day = first();
  ASSERT_NE(day, nullptr);
  ASSERT_FALSE(day->complete());
  // The last dish of the day is ordered meanwhile.
  MealGroup& group = calendar.foodDays()[0]->mealsGroups->back();
  // The model is changed directly, without an event, while the last card does not exist yet. That
  // card can show the order only if it is made from the day's state at the time it is built.
  group.meals->back().dish->ordered = true;
  EXPECT_TRUE(day->refresh());
  test::settleWith(clock, root());
  ASSERT_TRUE(day->complete());
  DishCard* last = day->cards().back();
  EXPECT_EQ(last->look().icon, icons::kCheck);
}

TEST_F(DayColumnTest, TheOrderButtonTogglesThroughTheService) {
  DayColumn& day = open(0);
  DishCard* card = day.cards()[0];
  ASSERT_NE(card->orderButton(), nullptr);
  WidgetTester::click(GTK_WIDGET(card->orderButton()->gobj()));
  // Carries the click through to the router, where the called procedures are recorded.
  clock.drain();
  EXPECT_EQ(orderProcedures(), Strings{"add.caller.order.to.cart"});
  WidgetTester::pump();
  // The card shows the expected state at once.
  EXPECT_EQ(card->orderButton()->icon(), icons::kCheck);
}

// An amount committed while another dish of its meal group waits is kept and sent once the
// group is free, never dropped.
TEST_F(DayColumnTest, AnAmountCommittedWhileTheGroupIsPendingIsSentLater) {
  loadWeekWithAStepper();
  // Without answers the first order stays pending, which keeps its meal group locked until
  // release().
  holdReplies = true;
  DayColumn& day = open(0);
  DishCard* single = day.cards()[0];
  DishCard* multiple = day.cards()[1];
  ASSERT_NE(single->orderButton(), nullptr);
  ASSERT_NE(multiple->stepper(), nullptr);

  WidgetTester::click(GTK_WIDGET(single->orderButton()->gobj()));
  clock.drain();
  ASSERT_EQ(orderCalls.size(), 1u);
  // Handed over here as well, so the check that follows does not depend on the change listener.
  columns->setPendingOrderEvent(calendar.pendingOrderEvent());
  ASSERT_TRUE(
      columns->pendingOrderEvent().isMealGroupPending(CalendarService::buildMealGroupPendingKey(
          *calendar.foodDays()[0], (*calendar.foodDays()[0]->mealsGroups)[0])));
  // The stepper's report arrives while the group waits.
  unawaited(columns->order(MealPlace{calendar.foodDays()[0], 0, 1}, 3));
  clock.drain();
  // Still the button's call alone: the amount 3 for the group's second dish waits, because the
  // lock covers the whole group and not just the tapped dish.
  EXPECT_EQ(orderCalls.size(), 1u) << ::testing::PrintToString(orderProcedures());
  EXPECT_EQ(columns->waitingAmounts().size(), 1u);

  release();
  // Learning that the group is free is what makes the columns send the amounts they kept.
  columns->setPendingOrderEvent(calendar.pendingOrderEvent());
  clock.drain();
  EXPECT_TRUE(columns->waitingAmounts().empty());
  ASSERT_EQ(orderCalls.size(), 2u);
  // The default of -1 is no possible amount, so a missing field fails the check instead of looking
  // like a valid order.
  EXPECT_EQ(orderCalls[1].second.value("amount", -1), 3);
}

TEST_F(DayColumnTest, TheTextOpensTheInformationAfterLoadingItAndTheCo2RowItsFootprint) {
  weekFor = [](const TZDateTime& monday) {
    Json week = testing::weekMap(monday);
    Json& dish = week["foodDays"][0]["mealsGroups"][0]["meals"][0]["dish"];
    // These two values give the card its CO2 button, which is clicked further down.
    dish["co2Per100g"] = 0.3;
    dish["dishWeight"] = 0.4;
    // A recipe group is added beside the dishes of the same meal group and becomes a card of its
    // own.
    week["foodDays"][0]["mealsGroups"][0]["recipeGroups"] =
        Json::array({{{"id", "r1"}, {"name", "Beilagen"}}});
    return week;
  };
  reloadWeekOf(thisMonday);
  foodProperties = {{"allergens", Json::array({{{"name", "Gluten"}}})}};
  DayColumn& day = open(0);
  DishCard* card = day.cards()[0];
  // The text area of a dish is a button; for a recipe group it is another kind of widget, and the
  // same cast gives null.
  auto* text = dynamic_cast<Gtk::Button*>(&card->textArea());
  ASSERT_NE(text, nullptr);
  text->clicked();
  ASSERT_TRUE(settleUntil([&] { return host.openCount() == 1; }));
  // The dialog opens after exactly one request for the properties of the dish.
  EXPECT_EQ(callCount("get.client.food.properties.from.dish"), 1u);
  EXPECT_NE(dynamic_cast<DishInfoDialog*>(host.topDialog()), nullptr);
  test::writeCheckedPng(root(), "calendar_dish_info_from_card");
  host.popTop();
  settleFrames(2);

  // Loaded once, the information opens at once the next time.
  text->clicked();
  ASSERT_TRUE(settleUntil([&] { return host.openCount() == 1; }));
  // The count is still 1: the second opening used the properties already loaded.
  EXPECT_EQ(callCount("get.client.food.properties.from.dish"), 1u);
  host.popTop();
  settleFrames(2);

  ASSERT_NE(card->co2Button(), nullptr);
  card->co2Button()->clicked();
  ASSERT_TRUE(settleUntil([&] { return host.openCount() == 1; }));
  EXPECT_NE(dynamic_cast<Co2FootprintDialog*>(host.topDialog()), nullptr);
  host.popTop();
  settleFrames(2);

  // A recipe group's card informs only: its text is no button and has no order control.
  DishCard* recipe = day.card(*calendar.foodDays()[0]->deliveryDate + "::Beilagen");
  // A recipe group has no meal id, so its key is the delivery date and its name joined by "::".
  ASSERT_NE(recipe, nullptr);
  EXPECT_EQ(dynamic_cast<Gtk::Button*>(&recipe->textArea()), nullptr);
  EXPECT_EQ(recipe->orderButton(), nullptr);
  EXPECT_EQ(recipe->stepper(), nullptr);
  EXPECT_EQ(recipe->text().text(), "Beilagen\n");
}

// A failed load of the food properties is reported, and the information does not open without
// them; the next tap loads again.
TEST_F(DayColumnTest, AFailedFoodPropertyLoadOpensNoInformation) {
  // Makes this one procedure answer with an error; other calls work as before.
  failing["get.client.food.properties.from.dish"] = {{"userMessage", "Merkmale fehlen"}};
  DayColumn& day = open(0);
  auto* text = dynamic_cast<Gtk::Button*>(&day.cards()[0]->textArea());
  ASSERT_NE(text, nullptr);
  text->clicked();
  // One dialog is enough to go on, and the frames that follow give a wrongly opened second one
  // time to appear before the count is checked.
  ASSERT_TRUE(settleUntil([&] { return host.openCount() >= 1; }));
  settleFrames(4);
  // The error alone: no information dialog over or under it.
  ASSERT_EQ(host.openCount(), 1u);
  EXPECT_EQ(dynamic_cast<DishInfoDialog*>(host.topDialog()), nullptr);
  EXPECT_NE(WidgetTester::findByText(GTK_WIDGET(host.topDialog()->gobj()), "Merkmale fehlen"),
            nullptr);
  host.popTop();
  settleFrames(4);
  EXPECT_EQ(host.openCount(), 0u);

  failing.clear();
  text->clicked();
  ASSERT_TRUE(settleUntil([&] { return host.openCount() == 1; }));
  // A failed load is not remembered as a result, so this tap sends a second request.
  EXPECT_EQ(callCount("get.client.food.properties.from.dish"), 2u);
  EXPECT_NE(dynamic_cast<DishInfoDialog*>(host.topDialog()), nullptr);
}

// A page built anew (or dropped) while its stepper still waits to report sends the amount all
// the same, from an action that outlives the card.
TEST_F(DayColumnTest, AStepperReportOutlivesItsCard) {
  loadWeekWithAStepper();
  DayColumn& day = open(0);
  ShoppingCartInput* stepper = day.cards()[1]->stepper();
  ASSERT_NE(stepper, nullptr);
  // Two increments within the waiting time are gathered into one report, which is still pending
  // when the column is replaced.
  stepper->increment();
  stepper->increment();
  ASSERT_TRUE(stepper->reportPending());
  // Deletes the column with its card and stepper, so neither "day" nor "stepper" may be used from
  // here on.
  open(0);
  // Long enough for the held report to fall due, although its stepper no longer exists.
  clock.advance(600);
  WidgetTester::pump();
  clock.drain();
  // One call with the amount 2, not two calls with 1 each.
  ASSERT_EQ(orderCalls.size(), 1u);
  EXPECT_EQ(orderCalls[0].second.value("amount", -1), 2);
}

// ---- the screen ----

class CalendarScreenTest : public test::CalendarPageTest {
 protected:
  void open(int width = 1280, int height = 800) {
    // A test may sign in beforehand to prepare the service, for example to set the current day; a
    // second sign-in would get in its way.
    if (!customer) signInAndFollow();
    screen = Gtk::make_managed<CalendarScreen>();
    show(*screen, width, height);
    ASSERT_TRUE(settleUntil([&] { return !calendar.foodDays().empty() && pagerStill(); }));
    settleFrames();
  }
  bool pagerStill() const {
    DayPager* pager = screen->pager();
    return pager->hasClient() && !pager->isScrolling();
  }
  // Gives -1 when no page is visible, which shownDate() turns into an empty text instead of using
  // it as an index.
  int firstVisible() const {
    auto pages = screen->pager()->visiblePages();
    return pages.empty() ? -1 : pages.front();
  }
  // The day according to the service. shownDate() reads the day from the pager, and the tests
  // compare the two to find a screen that lags behind.
  std::string currentDate() const {
    return CalendarDates::wireText(calendar.currentDay()).substr(0, 10);
  }
  std::string shownDate() const {
    const int first = firstVisible();
    return first < 0 ? "" : calendar.foodDays()[first]->deliveryDate->substr(0, 10);
  }
  void resizeTo(int width) {
    // The number of days on a page can change with the width and set the pager moving, so this
    // returns once it stands still.
    WidgetTester::resize(window->gobj(), width, 800);
    ASSERT_TRUE(settleUntil([&] { return pagerStill(); }));
    settleFrames();
  }
  // Picks the day in the open date picker.
  void pick(const date::year_month_day& day) {
    // The date area must have been clicked before, as the picker opens from there.
    ASSERT_TRUE(settleUntil([&] { return host.openCount() > 0; }));
    auto* picker = dynamic_cast<DatePickerDialog*>(host.topDialog());
    ASSERT_NE(picker, nullptr);
    picker->select(day);
    picker->confirm();
    // The pick goes on after the dialog closes, with loading and scrolling; the pager standing
    // still would not prove that it is finished.
    ASSERT_TRUE(settleUntil([&] { return screen->lastPick().isReady() && pagerStill(); }));
    settleFrames();
  }

  CalendarScreen* screen = nullptr;
};

TEST_F(CalendarScreenTest, OpensOnTodayWithTheWeekOfToday) {
  open();
  // The test clock stands at Monday, 2 March 2026, so the day and the week's first day are the
  // same.
  EXPECT_EQ(foodPlanRequests.front().substr(0, 10), "2026-03-02");
  EXPECT_EQ(currentDate(), "2026-03-02");
  EXPECT_EQ(shownDate(), "2026-03-02");
  EXPECT_EQ(screen->pager()->daysPerPage(), 3);
  EXPECT_EQ(screen->headerLabels(),
            (Strings{"Montag\n2. März 2026", "Dienstag\n3. März 2026", "Mittwoch\n4. März 2026"}));
  // Made from the first and the last visible day, here three days from the 2nd to the 4th.
  EXPECT_EQ(screen->dateAreaName(), "Datum vom 2. März 2026 bis 4. März 2026");
  EXPECT_STREQ(
      atk_object_get_description(gtk_widget_get_accessible(GTK_WIDGET(screen->dateArea()->gobj()))),
      "Kalender öffnen, um den ersten Kalendertag anzuzeigen.");
  EXPECT_FALSE(screen->showsLockedNotice());
  test::writeCheckedPng(root(), "calendar_screen_1280_light");
}

// The date area's name and hint for screen readers are in the user's language, as its dates are.
TEST_F(CalendarScreenTest, TheDateAreaSpeaksTheLanguageOfItsDates) {
  ScopedAppLocalizations ukrainian{lookupAppLocalizations("uk")};
  // The catalogue gives the texts and the language code gives the dates their language. Both are
  // set before open(), so the screen is built with them.
  settings->languageCode = "uk";
  open();
  // Ukrainian dates have a narrow no-break space (U+202F) before the abbreviation for "year"; an
  // ordinary space would not match.
  EXPECT_EQ(screen->dateAreaName(), "Дати з 2 березня 2026\u202fр. по 4 березня 2026\u202fр.");
  EXPECT_STREQ(
      atk_object_get_description(gtk_widget_get_accessible(GTK_WIDGET(screen->dateArea()->gobj()))),
      "Відкрити календар, щоб вибрати перший показаний день.");
  test::writeCheckedPng(root(), "calendar_screen_1280_uk");
}

TEST_F(CalendarScreenTest, AWeekendStartLoadsTheNextMonday) {
  signInAndFollow();
  // 8 March 2026 is a Sunday. It is set before the screen exists, so the screen has to move on to
  // Monday the 9th by itself.
  calendar.setCurrentDay(testing::berlinDay(2026, 3, 8));
  open();
  EXPECT_EQ(foodPlanRequests.front().substr(0, 10), "2026-03-09");
  EXPECT_EQ(currentDate(), "2026-03-09");
  EXPECT_EQ(shownDate(), "2026-03-09");
}

TEST_F(CalendarScreenTest, DaysPerPageFollowTheWindowWidth) {
  open(1280);
  struct Case {
    int width;
    int days;
  };
  // 659 and 660 stand on both sides of a step. Up to four days, each takes 330 (2 x 330 = 660, 3 x
  // 330 = 990, 4 x 330 = 1320); 1500 already has five, and 1920 has no more. The last width goes
  // back down to two.
  for (const Case& c :
       std::vector<Case>{{659, 1}, {660, 2}, {990, 3}, {1320, 4}, {1500, 5}, {1920, 5}, {800, 2}}) {
    SCOPED_TRACE(c.width);
    resizeTo(c.width);
    // The pager, the service and the header each have their own count, and the three must agree
    // after a resize.
    EXPECT_EQ(screen->pager()->daysPerPage(), c.days);
    EXPECT_EQ(calendar.daysPerPage(), c.days);
    EXPECT_EQ(static_cast<int>(screen->headerLabels().size()), c.days);
    // The current day stays the leftmost one.
    EXPECT_EQ(shownDate(), "2026-03-02");
  }
}

TEST_F(CalendarScreenTest, PagingPastTheWeekLoadsTheNextOne) {
  open(700);
  ASSERT_EQ(screen->pager()->daysPerPage(), 2);
  // Each step waits for the day it leads to, standing still under the header.
  for (const char* day : {"2026-03-03", "2026-03-04", "2026-03-05", "2026-03-06", "2026-03-07"}) {
    WidgetTester::click(GTK_WIDGET(screen->nextButton()->gobj()));
    // The service's day changes before the page has arrived, so the date, the pager and the button
    // are all awaited. A click made too soon could be lost or skip a day.
    ASSERT_TRUE(settleUntil([&] {
      return currentDate() == day && pagerStill() && shownDate() == day &&
             screen->nextButton()->is_visible();
    })) << day
        << ": " << currentDate() << " / " << shownDate();
  }
  settleFrames();
  // The walk ends on Saturday, 7 March, so the week of the 9th is requested before the current day
  // gets into it.
  EXPECT_NE(std::find(foodPlanRequests.begin(), foodPlanRequests.end(),
                      testing::wire(testing::berlinDay(2026, 3, 9))),
            foodPlanRequests.end())
      << ::testing::PrintToString(foodPlanRequests);
  // Exactly two weeks: the five steps neither loaded a week twice nor ran ahead to a third.
  EXPECT_EQ(loadedWeeks(), (Strings{"2026-03-02", "2026-03-09"}));
  EXPECT_EQ(currentDate(), "2026-03-07");
  EXPECT_EQ(shownDate(), currentDate());
}

// One pick in one time zone and window width. The picked day and the day that is leftmost
// afterwards can differ; there is one label for each visible day.
struct PickCase {
  const char* zone;
  int width;
  date::year_month_day picked;
  const char* current;
  Strings labels;
};

class CalendarDatePickTest : public CalendarScreenTest,
                             public ::testing::WithParamInterface<PickCase> {
 protected:
  // Sets the zone before the test opens the screen. tzset() makes the C library read the variable
  // again.
  void SetUp() override {
    const char* old = std::getenv("TZ");
    // The value is copied, because the pointer from getenv() may become invalid once setenv()
    // changes the variable.
    if (old != nullptr) oldZone = old;
    hadZone = old != nullptr;
    setenv("TZ", GetParam().zone, 1);
    tzset();
  }
  void TearDown() override {
    // A variable that was not set is removed again; setting it to an empty text would be a
    // different state for later tests.
    if (hadZone) {
      setenv("TZ", oldZone.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  std::string oldZone;
  bool hadZone = false;
};

// The picked calendar date is that day in Berlin wherever the desktop is, and the header's dates
// stand over their own columns afterwards.
TEST_P(CalendarDatePickTest, JumpsToThePickedWeek) {
  const PickCase& c = GetParam();
  open(c.width);
  screen->dateArea()->clicked();
  pick(c.picked);
  EXPECT_EQ(currentDate(), c.current);
  EXPECT_EQ(shownDate(), c.current);
  EXPECT_EQ(screen->headerLabels(), c.labels);
  // Header labels are named by page index, so the first visible page plus the label's position
  // gives the name. A header left over from the old page would have other numbers.
  const int first = firstVisible();
  for (std::size_t i = 0; i < c.labels.size(); ++i) {
    EXPECT_NE(
        WidgetTester::findByName(root(), "calendar_header_label_" + std::to_string(first + i)),
        nullptr);
  }
}

// In these cases the days shown end on Friday at the latest. At 1280 three days fit, so Wednesday
// the 18th stays leftmost and the page ends on the 20th. At 1600 five fit, so picking Friday the
// 20th leads back to Monday the 16th. At 600 one fits, and Saturday the 14th gives Friday the
// 13th. New York and Tokyo lie on either side of Berlin, where a wrong conversion would move the
// date by a day.
INSTANTIATE_TEST_SUITE_P(
    Zones, CalendarDatePickTest,
    ::testing::Values(PickCase{"America/New_York",
                               1280,
                               date::year(2026) / 3 / 18,
                               "2026-03-18",
                               {"Mittwoch\n18. März 2026", "Donnerstag\n19. März 2026",
                                "Freitag\n20. März 2026"}},
                      PickCase{"Asia/Tokyo",
                               1280,
                               date::year(2026) / 3 / 18,
                               "2026-03-18",
                               {"Mittwoch\n18. März 2026", "Donnerstag\n19. März 2026",
                                "Freitag\n20. März 2026"}},
                      PickCase{"Asia/Tokyo",
                               1600,
                               date::year(2026) / 3 / 20,
                               "2026-03-16",
                               {"Montag\n16. März 2026", "Dienstag\n17. März 2026",
                                "Mittwoch\n18. März 2026", "Donnerstag\n19. März 2026",
                                "Freitag\n20. März 2026"}},
                      PickCase{"America/New_York",
                               600,
                               date::year(2026) / 3 / 14,
                               "2026-03-13",
                               {"Freitag - 13. März 2026"}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(CalendarScreenTest, ALockedClientSeesOnlyTheNotice) {
  // Replaced before signing in, so the client is locked from the first answer on.
  answer("get.caller.client", [](const Ctx& c, Reply r) {
    r->result(Json::array({{{"id", "client/" + c.authid}, {"locked", true}}}));
  });
  signInAndFollow();
  screen = Gtk::make_managed<CalendarScreen>();
  // The shared open() is not used, because it waits for loaded days and a resting pager, and here
  // the notice takes their place.
  show(*screen, 800, 700);
  settleFrames();
  EXPECT_TRUE(screen->showsLockedNotice());
  // The pager and the date area still exist and can be asked for, but they must not be shown.
  EXPECT_FALSE(WidgetTester::isShown(GTK_WIDGET(screen->pager()->gobj())));
  EXPECT_FALSE(WidgetTester::isShown(GTK_WIDGET(screen->dateArea()->gobj())));
  EXPECT_NE(WidgetTester::findByText(
                root(), lookupAppLocalizations("de")->screen_calendar_content_user_locked()),
            nullptr);
  test::writeCheckedPng(root(), "calendar_screen_locked");
}

TEST_F(CalendarScreenTest, ASilentReconnectKeepsTheShownWeek) {
  open();
  screen->dateArea()->clicked();
  // This loads a second week and leaves the one of 2 March in place, so the reconnect has two
  // weeks to bring back.
  pick(date::year(2026) / 3 / 11);
  const Strings labels = screen->headerLabels();
  const std::string shown = shownDate();
  ASSERT_EQ(shown, "2026-03-11");
  const auto requests = foodPlanRequests.size();
  router->dropConnections(std::nullopt);
  clock.drain();
  // Moves the clock past the wait before the next connection attempt; the session check below
  // shows that it succeeded.
  clock.advance(2000);
  settleFrames();
  ASSERT_TRUE(customer->session);
  EXPECT_EQ(shownDate(), shown);
  EXPECT_EQ(screen->headerLabels(), labels);
  // The loaded weeks come again, merged where they stand; nothing else is loaded.
  ASSERT_EQ(foodPlanRequests.size(), requests + 2);
  // The two extra requests follow the order of the weeks, and the shown week is asked for as the
  // second.
  EXPECT_EQ(foodPlanRequests[requests].substr(0, 10), "2026-03-02");
  EXPECT_EQ(foodPlanRequests[requests + 1].substr(0, 10), "2026-03-09");
}

TEST_F(CalendarScreenTest, TabReachesTheHeaderAndTheCards) {
  open(800);
  auto stops = WidgetTester::walkTab(window->gobj());
  ASSERT_GE(stops.size(), 5u);
  Strings names;
  for (const auto& stop : stops)
    names.push_back(stop.name);
  // A missing name gives the size of the list, as a position past the last stop.
  auto at = [&](const std::string& name) {
    return std::find(names.begin(), names.end(), name) - names.begin();
  };
  auto l10n = lookupAppLocalizations("de");
  const auto previous = at(l10n->screen_calendar_semantics_goto_previous_day());
  const auto dates = at(screen->dateAreaName());
  const auto next = at(l10n->screen_calendar_semantics_goto_next_day());
  const auto group = at("Linie 1");
  // Together with the last comparison this proves that all four stops exist: the positions rise
  // from one to the next, and the greatest is still below the size.
  ASSERT_LT(previous, static_cast<long>(names.size()));
  EXPECT_LT(previous, dates);
  EXPECT_LT(dates, next);
  EXPECT_LT(next, group);
  EXPECT_LT(group, static_cast<long>(names.size()));
  // A stop without a name would leave a screen reader silent; its role is printed to help find the
  // widget.
  for (const auto& stop : stops)
    EXPECT_FALSE(stop.name.empty()) << stop.role;
}

}  // namespace
}  // namespace mensalo

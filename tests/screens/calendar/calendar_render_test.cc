// The calendar screen shows what a change touched and nothing else: the cards of the dishes it
// changed, the order controls of a pending request, the groups hidden or shown.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/togglebutton.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "src/extensions/icon_glyphs.h"
#include "src/widgets/day_pager.h"
#include "tests/screens/calendar/calendar_page.h"

namespace mensalo {
namespace {

using test::WidgetTester;
using Strings = std::vector<std::string>;

// What a dish's order state looks like on the food-day topic.
Json foodDayUpdate(const std::string& date, const std::string& group, const std::string& meal,
                   Json dish) {
  return Json::array(
      {{{"deliveryDate", date},
        {"mealsGroups",
         Json::array({{{"mealGroupId", group},
                       {"meals", Json::array({{{"mealId", meal}, {"dish", dish}}})}}})}}});
}

// The cards the screen has built now, with the card of one dish.
class CalendarRenderTest : public test::CalendarPageTest {
 protected:
  static constexpr const char* kFoodDayTopic = "mensalo.updated.simple.food.day";

  void open() {
    signInAndFollow();
    screen = Gtk::make_managed<CalendarScreen>();
    show(*screen, 1280, 800);
    ASSERT_TRUE(settleUntil([&] {
      return !calendar.foodDays().empty() && screen->pager()->hasClient() &&
             !screen->pager()->isScrolling();
    }));
    settleFrames();
  }

  int builtCards() const {
    int n = 0;
    for (int page : screen->pager()->builtPages()) {
      if (DayColumn* column = screen->column(page)) n += static_cast<int>(column->cards().size());
    }
    return n;
  }
  DishCard* card(const std::string& id) const {
    for (int page : screen->pager()->builtPages()) {
      if (DayColumn* column = screen->column(page)) {
        if (DishCard* found = column->card(id)) return found;
      }
    }
    return nullptr;
  }
  // Cards shown anew (whole, order control only) since `before`.
  std::pair<std::uint64_t, std::uint64_t> shownSince(const DishCard::Counts& before) const {
    return {DishCard::counts().refreshes - before.refreshes,
            DishCard::counts().orderControls - before.orderControls};
  }
  using Shown = std::pair<std::uint64_t, std::uint64_t>;

  CalendarScreen* screen = nullptr;
};

// A tap, its pending mark, its answer, the cart event and the food-day event show anew only the
// order control of the tapped dish; every other card of the page stays as it was drawn.
TEST_F(CalendarRenderTest, AnOrderTapShowsOnlyItsOwnCardAnew) {
  settings->cartHint = false;
  open();
  ASSERT_GT(builtCards(), 12);
  const std::string id = "2026-03-02/g1/m1";
  DishCard* tapped = card(id);
  ASSERT_NE(tapped, nullptr);
  ASSERT_NE(tapped->orderButton(), nullptr);
  holdReplies = true;
  const DishCard::Counts before = DishCard::counts();

  WidgetTester::click(GTK_WIDGET(tapped->orderButton()->gobj()));
  settleFrames(2);
  ASSERT_EQ(orderProcedures(), Strings{"add.caller.order.to.cart"});
  // The expected state, at once; while it waits the button takes no tap.
  EXPECT_EQ(tapped->orderButton()->icon(), icons::kCheck);
  EXPECT_TRUE(tapped->orderButton()->cartBadge());
  EXPECT_FALSE(tapped->orderButton()->acceptsTap());
  EXPECT_FALSE(card("2026-03-02/g1/m2")->orderButton()->acceptsTap());
  EXPECT_EQ(shownSince(before), (Shown{0, 1}));

  release();
  publishCart({{"entries", Json::array({{{"dishId", id}, {"amount", 1}}})}});
  router->publish(
      kFoodDayTopic,
      foodDayUpdate(testing::wire(thisMonday), "g1", "m1",
                    testing::dishJson(id, {{"inCartForOrder", true}, {"cartAmount", 1}})));
  settleFrames(3);
  EXPECT_TRUE(tapped->orderButton()->acceptsTap());
  EXPECT_TRUE(card("2026-03-02/g1/m2")->orderButton()->acceptsTap());
  EXPECT_EQ(tapped->orderButton()->icon(), icons::kCheck);
  EXPECT_EQ(shownSince(before), (Shown{0, 1}));
  test::writeCheckedPng(root(), "calendar_screen_after_one_order");
}

// A food-day event shows the dishes it changed, on whichever built page they stand, and no other;
// hiding a meal group hides it on every built day without showing a card anew.
TEST_F(CalendarRenderTest, PushedChangesAndHiddenGroupsTouchOnlyTheirCards) {
  open();
  const std::string tuesday = testing::dayText(thisMonday, 1);
  const std::string id = "2026-03-03/g2/m2";
  ASSERT_NE(card(id), nullptr);
  DishCard::Counts before = DishCard::counts();
  router->publish(kFoodDayTopic,
                  foodDayUpdate(tuesday, "g2", "m2", testing::dishJson(id, {{"ordered", true}})));
  settleFrames(2);
  EXPECT_EQ(card(id)->orderButton()->icon(), icons::kCheck);
  EXPECT_EQ(shownSince(before), (Shown{0, 1}));

  // The same state again changes nothing shown.
  before = DishCard::counts();
  router->publish(kFoodDayTopic,
                  foodDayUpdate(tuesday, "g2", "m2", testing::dishJson(id, {{"ordered", true}})));
  settleFrames(2);
  EXPECT_EQ(shownSince(before), (Shown{0, 0}));

  before = DishCard::counts();
  DayColumn* monday = screen->column(0);
  ASSERT_NE(monday, nullptr);
  WidgetTester::click(GTK_WIDGET(monday->groupToggle(1)->gobj()));
  settleFrames(2);
  for (int page : screen->pager()->builtPages()) {
    DayColumn* column = screen->column(page);
    ASSERT_NE(column, nullptr);
    EXPECT_FALSE(column->groupToggle(1)->get_active()) << page;
    EXPECT_TRUE(column->groupToggle(0)->get_active()) << page;
  }
  EXPECT_FALSE(WidgetTester::isShown(GTK_WIDGET(card(id)->gobj())));
  EXPECT_EQ(shownSince(before), (Shown{0, 0}));
  test::writeCheckedPng(root(), "calendar_screen_second_group_hidden");
}

// A change that arrives while the page is out of the window (another page above it) shows when
// the page is back.
TEST_F(CalendarRenderTest, ChangesWhileThePageIsAwayShowWhenItIsBack) {
  open();
  const std::string id = "2026-03-03/g2/m2";
  ASSERT_NE(card(id), nullptr);
  screen->reference();
  host.remove();
  router->publish(kFoodDayTopic, foodDayUpdate(testing::dayText(thisMonday, 1), "g2", "m2",
                                               testing::dishJson(id, {{"ordered", true}})));
  settleFrames(2);
  host.add(*screen);
  screen->unreference();
  settleFrames(2);
  ASSERT_NE(card(id), nullptr);
  EXPECT_EQ(card(id)->orderButton()->icon(), icons::kCheck);
}

}  // namespace
}  // namespace mensalo

// What the calendar service announces on onChange for each change of its state, and what each
// announcement names: the days, the dishes, the meal group, the pending keys.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/services/calendar/calendar_fixture.h"

namespace mensalo {
namespace {

using testing::CalendarFixture;
using Kind = CalendarChange::Kind;
using Keys = std::set<std::string>;

// An announcement as short text: its kind and what it names.
std::string told(const CalendarChange& c) {
  std::string out;
  switch (c.kind) {
    case Kind::foodDays:
      // A set days value sets a whole load apart from an event that changes dishes where they
      // stand. The latter's text carries the dish keys, as in "dishes in place 2026-03-02/g1/m2".
      out = c.days ? "days" : "dishes in place";
      break;
    case Kind::dishes:
      out = "order state";
      break;
    case Kind::dishProperties:
      out = "properties";
      break;
    case Kind::loading:
      // An event equal to a default-constructed one carries no running load, so it reads as the
      // end of loading.
      out = c.loading == LoadingEvent{} ? "loaded" : "loading";
      break;
    case Kind::currentDay:
      out = "current day";
      break;
    case Kind::currentDaySet:
      out = "current day set";
      break;
    case Kind::daysPerPage:
      out = "days per page";
      break;
    case Kind::mealGroupVisibility:
      out = "visibility " + c.mealGroupId;
      break;
    case Kind::cart:
      out = "cart";
      break;
    case Kind::orderPending:
      out = "pending";
      break;
  }
  // Dish keys come before pending keys, and kinds that name neither add nothing. The expected
  // texts depend on this order and on the single space before each key.
  for (const auto& keys : {c.dishKeys, c.pendingKeys}) {
    for (const std::string& key : keys)
      out += " " + key;
  }
  return out;
}

// Signs in and loads the week before it starts to listen, so the announcements of the set-up
// itself never reach a test.
class ChangeAnnouncementsTest : public CalendarFixture {
 protected:
  ChangeAnnouncementsTest() {
    signInAndFollow();
    auto loaded = calendar.loadWeek(customer, thisMonday);
    clock.drain();
    // With the hint on, a tap that puts an order into the cart would also open the hint dialog.
    context->record->cartHint = false;
    listening = calendar.onChange().listen(
        [this](const CalendarChange& c) { announced.push_back(told(c)); });
  }

  // Draining the clock before returning also catches what the change announces later, such as the
  // end of a pending mark once the answer arrives. The list is emptied first, so each call returns
  // its own announcements only.
  std::vector<std::string> announcedBy(const std::function<void()>& change) {
    announced.clear();
    change();
    clock.drain();
    return announced;
  }

  std::vector<std::string> announced;
  // Declared after the vector, so it is destroyed before the vector its callback writes to.
  Subscription listening;
};

TEST_F(ChangeAnnouncementsTest, EveryWriteIsAnnouncedWithWhatItTouched) {
  const std::string dishKey = "2026-03-02/g1/m1";
  const std::string groupKey = testing::wire(thisMonday) + "::g1";
  Place meal = place("2026-03-02", "g1", "m1");
  struct Case {
    const char* name;
    std::function<void()> change;
    std::vector<std::string> announced;
  };
  // The cases share one calendar and build on each other: setting 3 days again is silent only
  // because the case before set 3, and hiding g1 again only because it is hidden already.
  // Reordering them changes the expected results.
  const std::vector<Case> cases = {
      {"days per page", [&] { calendar.setDaysPerPage(3); }, {"days per page"}},
      {"the same days per page", [&] { calendar.setDaysPerPage(3); }, {}},
      {"days per page beyond five", [&] { calendar.setDaysPerPage(9); }, {"days per page"}},
      {"a current day set by a screen",
       [&] { calendar.setCurrentDay(testing::berlinDay(2026, 3, 4)); },
       {"current day set"}},
      {"the day index", [&] { calendar.setDayIndex(0); }, {"current day"}},
      {"a meal group hidden",
       [&] { calendar.setMealGroupVisibility("g1", false); },
       {"visibility g1"}},
      {"hidden again", [&] { calendar.setMealGroupVisibility("g1", false); }, {}},
      {"a tap: the pending mark, the expected state, the answer's end of it",
       [&] { unawaited(calendar.toggleOrder(context, *meal.day, *meal.group, *meal.meal)); },
       {"pending " + dishKey + " " + groupKey, "order state " + dishKey,
        "pending " + dishKey + " " + groupKey}},
      {"a food-day event that changes one dish",
       [&] {
         // Only m2 is in the payload, so the announcement must name that dish alone and not the
         // rest of g1.
         router->publish(
             "mensalo.updated.simple.food.day",
             Json::array(
                 {{{"deliveryDate", testing::wire(thisMonday)},
                   {"mealsGroups",
                    Json::array({{{"mealGroupId", "g1"},
                                  {"meals", Json::array({{{"mealId", "m2"},
                                                          {"dish", {{"ordered", true}}}}})}}})}}}));
       },
       {"dishes in place 2026-03-02/g1/m2"}},
      {"a week load",
       [&] { unawaited(calendar.loadWeek(customer, thisMonday, true)); },
       {"loading", "loaded", "days"}},
      {"a cart event",
       [&] {
         // Even a cart without entries is announced.
         router->publish("mensalo.changed.caller.cart",
                         Json::array({{{"entries", Json::array()}}}));
       },
       {"cart"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(announcedBy(c.change), c.announced);
  }
  // The 9 set above was cut to the upper limit of 5, which still differed from 3 and so was
  // announced.
  EXPECT_EQ(calendar.daysPerPage(), 5);
  EXPECT_FALSE(calendar.isMealGroupShown("g1"));
  // A screen's own current day is no current-day event of the five streams.
  record();
  // The returned announcements are ignored here; what counts is the counter of current-day events,
  // which must not move.
  announcedBy([&] { calendar.setCurrentDay(testing::berlinDay(2026, 3, 5)); });
  EXPECT_EQ(currentDayEvents, 0);
}

// In the failing tap the order state is announced twice, once for the expected state and once for
// its rollback, both between the start and the end of the pending mark.
TEST_F(ChangeAnnouncementsTest, ARolledBackTapAndLoadedPropertiesNameTheirDish) {
  const std::string dishKey = "2026-03-02/g1/m1";
  const std::string groupKey = testing::wire(thisMonday) + "::g1";
  Place meal = place("2026-03-02", "g1", "m1");
  // An empty object makes the call fail without a message from the backend.
  failing["add.caller.order.to.cart"] = Json::object();
  EXPECT_EQ(
      announcedBy(
          [&] { unawaited(calendar.toggleOrder(context, *meal.day, *meal.group, *meal.meal)); }),
      (std::vector<std::string>{"pending " + dishKey + " " + groupKey, "order state " + dishKey,
                                "order state " + dishKey, "pending " + dishKey + " " + groupKey}));
  EXPECT_EQ(announcedBy([&] {
              unawaited(calendar.loadClientFoodPropertiesIntoDish(context, meal.dish()));
            }),
            std::vector<std::string>{"properties " + dishKey});
  // A loader that becomes due names the keys that now show one.
  holdReplies = true;
  failing.clear();
  // A dish in another group gives keys that the failed tap above never used.
  Place other = place("2026-03-02", "g2", "m1");
  const std::string otherKey = "2026-03-02/g2/m1";
  const std::string otherGroup = testing::wire(thisMonday) + "::g2";
  announcedBy(
      [&] { unawaited(calendar.toggleOrder(context, *other.day, *other.group, *other.meal)); });
  // Drops the announcements of the tap itself, so that only those caused by the passing time
  // remain.
  announced.clear();
  clock.advance(200);
  // Dish and group each have their own loader, so they are announced separately, the dish first.
  EXPECT_EQ(announced, (std::vector<std::string>{"pending " + otherKey, "pending " + otherGroup}));
  release();
}

}  // namespace
}  // namespace mensalo

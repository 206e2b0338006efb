#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "mensalo/wamp/session.h"
#include "tests/services/calendar/calendar_fixture.h"

namespace mensalo {
namespace {

using testing::berlinDay;
using testing::CalendarFixture;
using Strings = std::vector<std::string>;

constexpr const char* kCartTopic = "mensalo.changed.caller.cart";
constexpr const char* kFoodDayTopic = "mensalo.updated.simple.food.day";

class TopicsTest : public CalendarFixture {
 protected:
  void loadThisWeek() {
    auto f = calendar.loadWeek(customer, thisMonday);
    clock.drain();
    ASSERT_TRUE(f.isReady());
  }
  void publish(const char* topic, Json args) {
    router->publish(topic, std::move(args));
    clock.drain();
  }
  std::size_t cartSize() const {
    return calendar.cart() && calendar.cart()->entries ? calendar.cart()->entries->size() : 0;
  }
};

TEST_F(TopicsTest, StartFetchesTheCartThenFollowsBothTopics) {
  record();
  signInAndFollow();
  EXPECT_EQ(callCount("get.caller.cart"), 1u);
  EXPECT_EQ(cartSize(), 1u);
  EXPECT_EQ(router->subscriberCount(kCartTopic), 1u);
  EXPECT_EQ(router->subscriberCount(kFoodDayTopic), 1u);
  ASSERT_TRUE(calendar.cartSubscription() && calendar.foodDayUpdateSubscription());
  // A second init changes nothing.
  calendar.init();
  clock.drain();
  EXPECT_EQ(callCount("get.caller.cart"), 1u);
}

TEST_F(TopicsTest, InitBeforeSignInWaitsForTheUser) {
  calendar.init();
  clock.drain();
  EXPECT_EQ(callCount("get.caller.cart"), 0u);
  customer = signedInCustomer();
  clock.drain();
  EXPECT_EQ(callCount("get.caller.cart"), 1u);
  EXPECT_EQ(router->subscriberCount(kFoodDayTopic), 1u);
}

TEST_F(TopicsTest, AFailedCartOrSubscriptionIsNoStop) {
  answer("get.caller.cart", [](const Ctx&, Reply r) { r->error("mensalo.error.cart"); });
  signInAndFollow();
  EXPECT_FALSE(calendar.cart());
  EXPECT_EQ(router->subscriberCount(kFoodDayTopic), 1u);
}

TEST_F(TopicsTest, CartEvents) {
  signInAndFollow();
  record();
  struct Case {
    const char* name;
    Json args;
    std::size_t entriesAfter;
    std::size_t eventsAfter;
  };
  Json three = {
      {"entries", Json::array({{{"dishId", "a"}}, {{"dishId", "b"}}, {{"dishId", "c"}}})}};
  const std::vector<Case> cases = {
      {"a whole new cart", Json::array({three}), 3, 1},
      {"a list", Json::array({Json::array({three})}), 3, 1},
      {"a text", Json::array({"cart"}), 3, 1},
      {"no argument", Json::array(), 3, 1},
      // Without "entries" the known entries stay.
      {"a map without entries", Json::array({{{"revision", "7"}}}), 3, 2},
      // An entry of the wrong type: the event is ignored, nothing is thrown into the loop.
      {"an unreadable cart", Json::array({{{"entries", Json::array({{{"amount", "x"}}})}}}), 3, 2},
      {"an empty cart", Json::array({{{"entries", Json::array()}}}), 0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    publish(kCartTopic, c.args);
    EXPECT_EQ(cartSize(), c.entriesAfter);
    EXPECT_EQ(cartEvents.size(), c.eventsAfter);
  }
}

TEST_F(TopicsTest, FoodDayMerge) {
  signInAndFollow();
  loadThisWeek();
  const std::string date = testing::wire(thisMonday);
  auto dishOf = [&](const std::string& group, const std::string& meal) -> FoodDayDish& {
    return place("2026-03-02", group, meal).dish();
  };
  // Everything order-related set, so that a copied absence shows.
  for (const char* g : {"g1", "g2"}) {
    for (const char* m : {"m1", "m2"}) {
      auto& d = dishOf(g, m);
      d.inCartForCancellation = false;
      d.inCartForOrder = true;
      d.cartAmount = 1;
      d.amount = 0;
      d.ordered = false;
      d.isOrderable = true;
      d.canceled = false;
      d.isCancelable = true;
    }
  }
  auto event = [&](Json meals, const std::string& group = "g1", std::string day = "") {
    Json groupMap = {{"mealGroupId", group}, {"meals", meals}};
    return Json::array(
        {{{"deliveryDate", day.empty() ? date : day}, {"mealsGroups", Json::array({groupMap})}}});
  };
  record();

  // A day that is not loaded (or written differently) matches nothing.
  publish(kFoodDayTopic, event(Json::array({{{"mealId", "m1"}, {"dish", {{"ordered", true}}}}}),
                               "g1", "2026-03-02"));
  publish(kFoodDayTopic, event(Json::array({{{"mealId", "m9"}, {"dish", {{"ordered", true}}}}})));
  publish(kFoodDayTopic, Json::array({5, "x"}));
  EXPECT_TRUE(foodDayEvents.empty());
  EXPECT_FALSE(dishOf("g1", "m1").ordered.value());

  // Only `ordered` in the update: the other seven become absent.
  publish(kFoodDayTopic,
          event(Json::array({{{"mealId", "m1"}, {"dish", {{"ordered", true}, {"name", "Neu"}}}}})));
  EXPECT_EQ(foodDayEvents.size(), 1u);
  auto& d1 = dishOf("g1", "m1");
  EXPECT_EQ(d1.ordered, true);
  for (auto* field : {&d1.inCartForCancellation, &d1.inCartForOrder, &d1.isOrderable, &d1.canceled,
                      &d1.isCancelable})
    EXPECT_FALSE(field->has_value());
  EXPECT_FALSE(d1.cartAmount || d1.amount);
  // Nothing else is taken over.
  EXPECT_EQ(d1.name, "Gericht 2026-03-02/g1/m1");

  // Two meals of one group, each with its own values, one event.
  publish(kFoodDayTopic,
          event(Json::array({{{"mealId", "m1"}, {"dish", {{"amount", 2}, {"ordered", true}}}},
                             {{"mealId", "m2"}, {"dish", {{"inCartForOrder", true}}}}})));
  EXPECT_EQ(foodDayEvents.size(), 2u);
  EXPECT_EQ(dishOf("g1", "m1").amount, 2);
  EXPECT_EQ(dishOf("g1", "m2").inCartForOrder, true);
  EXPECT_FALSE(dishOf("g1", "m2").ordered);

  // A meal without a dish clears all eight fields.
  publish(kFoodDayTopic, event(Json::array({{{"mealId", "m1"}}}), "g2"));
  auto& d3 = dishOf("g2", "m1");
  EXPECT_FALSE(d3.inCartForOrder || d3.cartAmount || d3.isOrderable || d3.isCancelable);
  EXPECT_EQ(foodDayEvents.size(), 3u);

  // An unreadable day is skipped; a readable one of the same event still merges.
  Json unreadable = {{"deliveryDate", date}, {"mealsGroups", "x"}};
  Json readable = event(Json::array({{{"mealId", "m2"}, {"dish", {{"cartAmount", 4}}}}}), "g2")[0];
  publish(kFoodDayTopic, Json::array({unreadable, readable}));
  EXPECT_EQ(dishOf("g2", "m2").cartAmount, 4);
  EXPECT_EQ(foodDayEvents.size(), 4u);
}

TEST_F(TopicsTest, AReconnectOfTheSameUserKeepsTheWeeksAndFollowsTheNewSession) {
  signInAndFollow();
  loadThisWeek();
  record();
  auto oldSession = customer->session;
  cartFor = [](const std::string&) {
    return Json{{"entries", Json::array({{{"dishId", "x"}}, {{"dishId", "y"}}})}};
  };
  router->dropConnections(std::nullopt);
  clock.drain();
  clock.advance(2000);
  ASSERT_TRUE(customer->session);
  ASSERT_NE(customer->session, oldSession);
  EXPECT_EQ(loadedDates().size(), 6u);
  EXPECT_EQ(callCount("get.caller.cart"), 2u);
  EXPECT_EQ(cartSize(), 2u);
  ASSERT_FALSE(cartEvents.empty());
  EXPECT_EQ(cartEvents.back().entries->size(), 2u);
  // Never emptied: the week comes again and is merged into the days kept.
  EXPECT_EQ(foodDayEvents, std::vector<std::size_t>{6});
  EXPECT_EQ(foodPlanRequests.size(), 2u);
  EXPECT_EQ(router->subscriberCount(kFoodDayTopic), 1u);

  // Events of the new session reach the loaded dishes.
  router->publish(
      kFoodDayTopic,
      Json::array({{{"deliveryDate", testing::wire(thisMonday)},
                    {"mealsGroups", Json::array({{{"mealGroupId", "g1"},
                                                  {"meals", Json::array({{
                                                                {"mealId", "m1"},
                                                                {"dish", {{"ordered", true}}},
                                                            }})}}})}}}));
  clock.drain();
  EXPECT_EQ(place("2026-03-02", "g1", "m1").dish().ordered, true);
}

// A week whose Monday's first dish of g1 is in the cart for an order: the state before the
// connection was lost.
Json weekWithACartMark(const TZDateTime& monday) {
  Json week = testing::weekMap(monday);
  Json& dish = week["foodDays"][0]["mealsGroups"][0]["meals"][0]["dish"];
  dish["inCartForOrder"] = true;
  dish["cartAmount"] = 1;
  return week;
}

// Back after a lost connection, the backend holds another cart (it started afresh): the kept
// weeks are fetched again and merged into the same records, never emptied meanwhile, and the
// change names the dish whose state it put right.
TEST_F(TopicsTest, AReconnectMergesTheBackendsStateIntoTheKeptWeeks) {
  weekFor = weekWithACartMark;
  signInAndFollow();
  loadThisWeek();
  const std::string markedKey = place("2026-03-02", "g1", "m1").dish().id.value();
  ASSERT_TRUE(place("2026-03-02", "g1", "m1").dish().inCartForOrder.value_or(false));
  const auto monday = calendar.foodDays()[0];
  record();
  std::vector<CalendarChange> changes;
  Subscription recorded =
      calendar.onChange().listen([&](const CalendarChange& c) { changes.push_back(c); });
  weekFor = [](const TZDateTime& m) { return testing::weekMap(m); };
  cartFor = [](const std::string&) { return Json{{"entries", Json::array()}}; };

  router->dropConnections(std::nullopt);
  clock.drain();
  clock.advance(2000);
  ASSERT_NE(customer->session, nullptr);
  EXPECT_FALSE(place("2026-03-02", "g1", "m1").dish().inCartForOrder.value_or(false));
  EXPECT_EQ(place("2026-03-02", "g1", "m1").dish().cartAmount, std::nullopt);
  // The same records, so that a screen keeps its cards; no empty list on the way.
  EXPECT_EQ(calendar.foodDays()[0], monday);
  EXPECT_EQ(foodDayEvents, std::vector<std::size_t>{6});
  auto found = std::find_if(changes.begin(), changes.end(), [](const CalendarChange& c) {
    return c.kind == CalendarChange::Kind::foodDays;
  });
  ASSERT_NE(found, changes.end());
  EXPECT_FALSE(found->days);
  EXPECT_EQ(found->dishKeys, std::set<std::string>{markedKey});
}

// Where the backend's plan for a kept day differs (other dishes), the day's record is replaced
// and the change says so.
TEST_F(TopicsTest, AReconnectReplacesADayWhosePlanChanged) {
  signInAndFollow();
  loadThisWeek();
  const auto tuesday = calendar.foodDays()[1];
  std::vector<CalendarChange> changes;
  Subscription recorded =
      calendar.onChange().listen([&](const CalendarChange& c) { changes.push_back(c); });
  weekFor = [](const TZDateTime& m) {
    Json week = testing::weekMap(m);
    week["foodDays"][1]["mealsGroups"][0]["meals"][0]["dish"]["id"] = "another dish";
    return week;
  };
  router->dropConnections(std::nullopt);
  clock.drain();
  clock.advance(2000);
  EXPECT_EQ(loadedDates().size(), 6u);
  EXPECT_NE(calendar.foodDays()[1], tuesday);
  EXPECT_EQ(place(loadedDates()[1], "g1", "m1").dish().id, "another dish");
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back().kind, CalendarChange::Kind::foodDays);
  EXPECT_TRUE(changes.back().days);
}

TEST_F(TopicsTest, AStartThatIsOvertakenChangesNothing) {
  cartFor = [](const std::string& caller) {
    return Json{{"entries", Json::array({{{"dishId", "of-" + caller}}})}};
  };
  customer = signedInCustomer();
  holdReplies = true;
  calendar.init();
  clock.drain();
  // The second customer signs in while the first one's cart is still on its way.
  holdReplies = false;
  signIn(profile(kSecond, "Second-Pass-2"));
  clock.drain();
  ASSERT_EQ(held.size(), 1u);
  release();
  ASSERT_TRUE(calendar.cart() && calendar.cart()->entries);
  EXPECT_EQ(calendar.cart()->entries->at(0).dishId, std::string("of-") + kSecond);
  // Only the second customer's session follows the topics.
  EXPECT_EQ(router->subscriberCount(kCartTopic), 1u);
  EXPECT_EQ(router->subscriberCount(kFoodDayTopic), 1u);
}

TEST_F(TopicsTest, AChangeOfUserEmptiesThePlanAndTellsTheScreens) {
  signInAndFollow();
  loadThisWeek();
  calendar.setMealGroupVisibility("g1", false);
  calendar.setCurrentDay(berlinDay(2026, 3, 4));
  record();
  cartFor = [](const std::string&) { return Json{{"entries", Json::array()}}; };
  auto second = profile(kSecond, "Second-Pass-2");
  signIn(second);
  clock.drain();
  EXPECT_TRUE(calendar.foodDays().empty());
  EXPECT_TRUE(calendar.mealGroupVisibility().empty());
  EXPECT_EQ(testing::wire(calendar.currentDay()), testing::wire(thisMonday));
  EXPECT_EQ(foodDayEvents, std::vector<std::size_t>{0});
  // First the empty state, then the second customer's own cart.
  ASSERT_EQ(cartEvents.size(), 2u);
  EXPECT_FALSE(cartEvents[0].entries);
  ASSERT_TRUE(cartEvents[1].entries);
  EXPECT_TRUE(cartEvents[1].entries->empty());
  // The first customer's subscriptions are given up; only the second's remain.
  ASSERT_TRUE(calendar.cartSubscription());
  EXPECT_EQ(router->subscriberCount(kCartTopic), 1u);
  EXPECT_EQ(router->subscriberCount(kFoodDayTopic), 1u);
  EXPECT_EQ(callCount("get.caller.cart"), 2u);
}

}  // namespace
}  // namespace mensalo

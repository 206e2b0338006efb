/*
 * Drives the calendar's order calls against a fixture that can fail, hold or drop the replies,
 * under a clock the tests move by hand. A toggle shows the expected state and marks the dish and
 * its group as pending before its first wait, then sends one call; a failure puts the old state
 * back and shows a message. Setting an amount may take two calls in a row and leaves the dish
 * unchanged locally. The recorded calls, the shown messages and the list of failing procedures are
 * shared by all steps of a test, so loops over cases reset them on each turn.
 */
#include <gtest/gtest.h>

#include "src/services/food_day_dish_order_snapshot.h"
#include "tests/services/calendar/calendar_fixture.h"

namespace mensalo {
namespace {

using testing::CalendarFixture;
using Strings = std::vector<std::string>;

// The order state of a dish as short text, absent fields left out.
std::string state(const FoodDayDish& d) {
  std::string out;
  // A flag reads as "+" for true and "-" for false, so a false one differs from an absent one.
  // Each part ends with a space, which is why the expected texts do too.
  auto flag = [&](const char* name, const std::optional<bool>& v) {
    if (v) out += std::string(name) + (*v ? "+ " : "- ");
  };
  // Zero is written out, so "amount=0" stays distinct from no amount at all.
  auto number = [&](const char* name, const std::optional<std::int64_t>& v) {
    if (v) out += std::string(name) + "=" + std::to_string(*v) + " ";
  };
  flag("ordered", d.ordered);
  flag("canceled", d.canceled);
  flag("inCartForOrder", d.inCartForOrder);
  flag("inCartForCancellation", d.inCartForCancellation);
  number("amount", d.amount);
  number("cartAmount", d.cartAmount);
  return out;
}

// Loads the week once, so the dishes that tests fetch and modify are the calendar's own records,
// not copies.
class OrderingTest : public CalendarFixture {
 protected:
  OrderingTest() {
    signInAndFollow();
    auto f = calendar.loadWeek(customer, thisMonday);
    clock.drain();
    // The messages are compared with fixed German texts below, so the catalogue must be German.
    context->catalogue = lookupAppLocalizations("de");
    // Tests about the cart hint turn it on again themselves.
    context->record->cartHint = false;
  }

  Place dish(const std::string& meal = "m1", const std::string& group = "g1") {
    return place("2026-03-02", group, meal);
  }
  // Sets the order fields of a dish; absent ones are cleared.
  void setState(FoodDayDish& d, std::optional<bool> ordered, std::optional<bool> inCartForOrder,
                std::optional<bool> inCartForCancellation, std::optional<std::int64_t> amount,
                std::optional<std::int64_t> cartAmount) {
    d.ordered = ordered;
    // Cleared on each call, so a "canceled+" left by an earlier direct cancellation cannot leak
    // into the next case.
    d.canceled = std::nullopt;
    d.inCartForOrder = inCartForOrder;
    d.inCartForCancellation = inCartForCancellation;
    d.amount = amount;
    d.cartAmount = cartAmount;
  }
  Future<bool> toggle(const Place& p) {
    return calendar.toggleOrder(context, *p.day, *p.group, *p.meal);
  }
  // The future has no value, so a failure can be seen only in the shown messages and the recorded
  // calls.
  Future<void> setAmount(const Place& p, int amount) {
    return calendar.setOrderAmount(context, amount, *p.day, *p.group, *p.meal);
  }
  std::vector<std::string> pendingDishes() const {
    const auto& s = calendar.pendingOrderEvent().pendingDishIds();
    return {s.begin(), s.end()};
  }
};

constexpr const char* kAddFailed = "error: Eine Bestellung ist leider nicht mehr möglich";
constexpr const char* kCancelFailed = "error: Eine Abbestellung ist leider nicht mehr möglich";
constexpr const char* kRemoveFailed = "error: Das Löschen des Warenkorbeintrags ist fehlgeschlagen";
// Has no "error: " prefix, because it is used both on its own and as the second half of a longer
// message.
constexpr const char* kUnreachable =
    "Der Server ist derzeit nicht erreichbar. Bitte versuchen Sie es später erneut.";

// Checks each toggle twice, before the reply arrives and after it, so a state that turns right
// only with the answer would fail.
TEST_F(OrderingTest, ToggleShowsTheExpectedStateAtOnceAndRollsBackOnFailure) {
  struct Case {
    const char* name;
    std::optional<bool> ordered, inCartForOrder, inCartForCancellation;
    std::optional<std::int64_t> amount, cartAmount;
    bool withoutCart;
    const char* procedure;
    const char* optimistic;
    const char* failureText;
  };
  // The amounts follow the path taken. An order into the cart leaves amount at 0 and sets
  // cartAmount to 1; a direct order raises 0 to 1 but keeps an existing 3. A cancellation into the
  // cart copies amount 2 to cartAmount, or takes 1 if there is none; a direct one sets amount to
  // 0. Taking an entry out of the cart sets cartAmount to 0 with or without direct mode.
  const std::vector<Case> cases = {
      {"order into the cart", false, false, std::nullopt, 0, std::nullopt, false,
       "add.caller.order.to.cart",
       "ordered- inCartForOrder+ inCartForCancellation- amount=0 "
       "cartAmount=1 ",
       kAddFailed},
      {"order directly", false, false, std::nullopt, 0, std::nullopt, true,
       "add.caller.order.to.cart", "ordered+ canceled- inCartForOrder- amount=1 ", kAddFailed},
      {"order directly keeps a larger amount", false, std::nullopt, std::nullopt, 3, std::nullopt,
       true, "add.caller.order.to.cart", "ordered+ canceled- amount=3 ", kAddFailed},
      {"take the order out of the cart", false, true, std::nullopt, 0, 1, false,
       "remove.caller.cart.entry", "ordered- inCartForOrder- amount=0 cartAmount=0 ",
       kRemoveFailed},
      {"take the order out of the cart in direct mode", false, true, std::nullopt, 0, 1, true,
       "remove.caller.cart.entry", "ordered- inCartForOrder- amount=0 cartAmount=0 ",
       kRemoveFailed},
      {"cancel into the cart", true, std::nullopt, false, 2, std::nullopt, false,
       "add.caller.cancellation",
       "ordered+ inCartForOrder- inCartForCancellation+ amount=2 "
       "cartAmount=2 ",
       kCancelFailed},
      {"cancel into the cart without amount", true, std::nullopt, false, std::nullopt, std::nullopt,
       false, "add.caller.cancellation",
       "ordered+ inCartForOrder- inCartForCancellation+ cartAmount=1 ", kCancelFailed},
      {"cancel directly", true, std::nullopt, false, 1, std::nullopt, true,
       "add.caller.cancellation", "ordered- canceled+ inCartForCancellation- amount=0 ",
       kCancelFailed},
      {"take the cancellation out of the cart", true, std::nullopt, true, 1, 1, false,
       "remove.caller.cart.entry", "ordered+ inCartForCancellation- amount=1 cartAmount=0 ",
       kRemoveFailed},
  };
  for (bool fail : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (fail ? ", failing" : ""));
      auto p = dish();
      // The same dish serves all turns, so its state is set anew each time.
      setState(p.dish(), c.ordered, c.inCartForOrder, c.inCartForCancellation, c.amount,
               c.cartAmount);
      const std::string before = state(p.dish());
      context->record->orderWithoutCart = c.withoutCart;
      context->shown.clear();
      orderCalls.clear();
      failing.clear();
      // Only the procedure this case should call fails; if another one went out, the toggle would
      // succeed and the turn would fail.
      if (fail) failing[c.procedure] = Json::object();
      // Holding the reply keeps the expected state apart from the outcome.
      holdReplies = true;
      auto result = toggle(p);
      // Before the first wait: the call is out and the dish shows what is expected.
      EXPECT_EQ(state(p.dish()), c.optimistic);
      clock.drain();
      ASSERT_EQ(orderProcedures(), Strings{c.procedure});
      release();
      holdReplies = false;
      ASSERT_TRUE(result.isReady());
      EXPECT_EQ(result.value(), !fail);
      // A success adds nothing to the expected state. After a failure, fields that were absent
      // must be absent again, not false or zero.
      EXPECT_EQ(state(p.dish()), fail ? before : c.optimistic);
      EXPECT_EQ(context->shown, fail ? Strings{c.failureText} : Strings{});
      // A leftover tracker would make the next turn's tap on this dish count as a second tap and
      // be refused.
      EXPECT_TRUE(calendar.dishPendingTrackers().empty());
    }
  }
}

TEST_F(OrderingTest, OrderArgumentsInTheirOrder) {
  auto p = dish();
  p.dish().planningSlotId = "slot-7";
  toggle(p);
  clock.drain();
  ASSERT_EQ(orderCalls.size(), 1u);
  // Comparing the dumped texts also catches a field too many or too few.
  EXPECT_EQ(orderCalls[0].second.dump(), Json({{"deliveryDate", "2026-03-02T00:00:00.000+0100"},
                                               {"mealGroupId", "g1"},
                                               {"mealId", "m1"},
                                               {"planningSlotId", "slot-7"},
                                               {"dishId", "2026-03-02/g1/m1"},
                                               {"amount", 1},
                                               {"device", "app"},
                                               {"orderWithoutCart", false}})
                                             .dump());
  // A cancellation carries no amount.
  orderCalls.clear();
  auto q = dish("m2");
  // An ordered dish turns the toggle into a cancellation.
  q.dish().ordered = true;
  toggle(q);
  clock.drain();
  ASSERT_EQ(orderCalls.size(), 1u);
  EXPECT_FALSE(orderCalls[0].second.contains("amount"));
  EXPECT_FALSE(orderCalls[0].second.contains("planningSlotId"));
}

// The backend's text replaces only the fallback sentence; the "error: " prefix stays.
TEST_F(OrderingTest, TheBackendsOwnMessageTakesThePlaceOfTheFallback) {
  failing["add.caller.order.to.cart"] = {{"userMessage", "Bestellschluss ist vorbei."}};
  auto result = toggle(dish());
  clock.drain();
  EXPECT_FALSE(result.value());
  EXPECT_EQ(context->shown, Strings{"error: Bestellschluss ist vorbei."});
}

// A refusal has to come before the pending mark, so there is neither a call nor a pending event.
TEST_F(OrderingTest, RefusedTogglesSendNothing) {
  record();
  auto p = dish();
  struct Case {
    const char* name;
    std::function<void(Meal&)> setUp;
  };
  const std::vector<Case> cases = {
      {"no dish", [](Meal& m) { m.dish.reset(); }},
      {"flags absent",
       [](Meal& m) {
         m.dish->ordered.reset();
         m.dish->isOrderable.reset();
       }},
      {"ordered, not cancelable",
       [](Meal& m) {
         m.dish->ordered = true;
         m.dish->isCancelable = false;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case changes its own copy, so the calendar's dish stays as it was for the next one.
    Meal meal = *p.meal;
    c.setUp(meal);
    auto result = calendar.toggleOrder(context, *p.day, *p.group, meal);
    clock.drain();
    EXPECT_FALSE(result.value());
  }
  EXPECT_TRUE(orderCalls.empty());
  EXPECT_TRUE(pendingEvents.empty());
}

// The pending mark is set before the first toggle returns, so the second is refused even though
// the clock has not moved between them.
TEST_F(OrderingTest, ASecondTapWhileTheFirstRunsIsRefused) {
  holdReplies = true;
  auto p = dish();
  auto first = toggle(p);
  auto second = toggle(p);
  clock.drain();
  EXPECT_TRUE(second.isReady());
  EXPECT_FALSE(second.value());
  EXPECT_EQ(orderCalls.size(), 1u);
  release();
  EXPECT_TRUE(first.value());
}

TEST_F(OrderingTest, LoaderOnlyForCallsOverTwoHundredMilliseconds) {
  record();
  holdReplies = true;
  auto p = dish();
  const std::string dishKey = "2026-03-02/g1/m1";
  const std::string groupKey = "2026-03-02T00:00:00.000+0100::g1";
  toggle(p);
  // One millisecond short of the limit.
  clock.advance(199);
  release();
  // One event for the start and one for the end, with no loader between them.
  ASSERT_EQ(pendingEvents.size(), 2u);
  EXPECT_TRUE(pendingEvents[0].isDishPending(dishKey));
  EXPECT_TRUE(pendingEvents[0].isMealGroupPending(groupKey));
  EXPECT_FALSE(pendingEvents[1].isDishPending(dishKey));
  // Goes well past the limit to show that a finished operation brings up no loader later.
  clock.advance(500);
  EXPECT_EQ(pendingEvents.size(), 2u);

  pendingEvents.clear();
  // The first tap left the dish in the cart; without this reset the second would take it out
  // instead of ordering it.
  p.dish().inCartForOrder.reset();
  p.dish().ordered = false;
  toggle(p);
  clock.advance(200);
  // The start, the dish's loader and the group's loader are three separate events.
  ASSERT_EQ(pendingEvents.size(), 3u);
  EXPECT_TRUE(calendar.pendingOrderEvent().shouldShowDishLoader(dishKey));
  EXPECT_TRUE(calendar.pendingOrderEvent().shouldShowMealGroupLoader(groupKey));
  // A missing key is answered with false.
  EXPECT_FALSE(calendar.pendingOrderEvent().shouldShowDishLoader(std::nullopt));
  release();
  // Dish and group end in one common event, which also takes both loaders away.
  EXPECT_EQ(pendingEvents.size(), 4u);
  EXPECT_TRUE(calendar.pendingOrderEvent().loaderDishIds().empty());
  EXPECT_TRUE(calendar.mealGroupPendingTrackers().empty());
}

// The first dish starts at 0 ms and the second at 100 ms. At 200 ms the group has been pending for
// 200 ms, but m2 for only 100 ms.
TEST_F(OrderingTest, AMealGroupStaysPendingUntilItsLastDishEnds) {
  holdReplies = true;
  const std::string groupKey = "2026-03-02T00:00:00.000+0100::g1";
  auto first = toggle(dish("m1"));
  clock.advance(100);
  auto second = toggle(dish("m2"));
  clock.advance(100);
  // The group's loader runs from the first dish's start; the second dish waited only 100 ms.
  EXPECT_TRUE(calendar.pendingOrderEvent().shouldShowMealGroupLoader(groupKey));
  EXPECT_FALSE(calendar.pendingOrderEvent().shouldShowDishLoader("2026-03-02/g1/m2"));
  // Ends one of the two operations, so the other still keeps the group pending.
  release();
  EXPECT_TRUE(calendar.pendingOrderEvent().isMealGroupPending(groupKey));
  release();
  EXPECT_FALSE(calendar.pendingOrderEvent().isMealGroupPending(groupKey));
  EXPECT_TRUE(first.value() && second.value());
}

TEST_F(OrderingTest, ADishWithoutIdIsKeyedByItsPlaceAndSentWithoutId) {
  holdReplies = true;
  auto p = dish();
  p.dish().id.reset();
  toggle(p);
  clock.drain();
  // The key joins delivery date, group and meal with "::", so the dish can still be tracked and
  // protected from a second tap.
  EXPECT_EQ(pendingDishes(), Strings{"2026-03-02T00:00:00.000+0100::g1::m1"});
  ASSERT_EQ(orderCalls.size(), 1u);
  EXPECT_FALSE(orderCalls[0].second.contains("dishId"));
  release();
}

// Each part of the key takes the id first, then the name, then a fixed placeholder. A missing
// delivery date has no placeholder and leaves the key starting with "::".
TEST_F(OrderingTest, PendingKeysFallBackToIdsAndNames) {
  FoodDay day;
  MealGroup group;
  Meal meal;
  EXPECT_EQ(CalendarService::buildDishPendingKey(day, group, meal),
            "::unknownMealGroup::unknownMeal");
  day.deliveryDate = "2026-03-02";
  group.name = "Linie 1";
  meal.name = "Menü";
  EXPECT_EQ(CalendarService::buildDishPendingKey(day, group, meal), "2026-03-02::Linie 1::Menü");
  group.id = "group-1";
  meal.id = "meal-1";
  EXPECT_EQ(CalendarService::buildDishPendingKey(day, group, meal), "2026-03-02::group-1::meal-1");
  meal.dish = FoodDayDish();
  // An empty dish id counts as none, otherwise all such dishes would share one empty key.
  meal.dish->id = "";
  EXPECT_EQ(CalendarService::buildDishPendingKey(day, group, meal), "2026-03-02::group-1::meal-1");
  // A real dish id replaces the whole composed key.
  meal.dish->id = "d-1";
  EXPECT_EQ(CalendarService::buildDishPendingKey(day, group, meal), "d-1");
}

// While the connection is restored nothing can be sent: the dish is as before the tap, and the
// message tells of the connection, not of a day that can no longer be changed.
TEST_F(OrderingTest, WithoutSessionTheToggleFailsAndRollsBack) {
  customer->session.reset();
  auto p = dish();
  const std::string before = state(p.dish());
  auto result = toggle(p);
  clock.drain();
  EXPECT_FALSE(result.value());
  EXPECT_EQ(state(p.dish()), before);
  EXPECT_EQ(context->shown, Strings{std::string("error: ") + kUnreachable});
}

// The connection goes while the call waits: the message says what it was and that the server
// could not be reached, the order and cancellation texts (which speak of a closed day) giving way.
struct LostCase {
  const char* name;
  // Puts the dish into the state that decides which call the toggle sends.
  void (*state)(FoodDayDish&);
  std::string shown;
};

class OrderingLostTest : public OrderingTest, public ::testing::WithParamInterface<LostCase> {};

TEST_P(OrderingLostTest, ACallLostWithTheConnectionSaysTheServerWasNotReached) {
  auto p = dish();
  GetParam().state(p.dish());
  const std::string before = state(p.dish());
  holdReplies = true;
  auto result = toggle(p);
  clock.drain();
  // The call must be on its way before the connection drops, otherwise this would repeat the case
  // without a session.
  ASSERT_EQ(held.size(), 1u);
  router->dropConnections(std::nullopt);
  clock.drain();
  ASSERT_TRUE(result.isReady());
  EXPECT_FALSE(result.value());
  EXPECT_EQ(state(p.dish()), before);
  EXPECT_EQ(context->shown, Strings{GetParam().shown});
  // The held reply belongs to a call that has already ended, so it is discarded instead of
  // released.
  held.clear();
}

// The order and the cancellation show the connection text alone, while the removal keeps its own
// sentence and adds the connection text after it. The case names become part of the test names, so
// they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Calls, OrderingLostTest,
    ::testing::Values(LostCase{"order", [](FoodDayDish&) {}, std::string("error: ") + kUnreachable},
                      LostCase{"cancellation",
                               [](FoodDayDish& d) {
                                 d.ordered = true;
                                 d.isCancelable = true;
                                 d.amount = 1;
                               },
                               std::string("error: ") + kUnreachable},
                      LostCase{"removal_from_the_cart",
                               [](FoodDayDish& d) {
                                 d.inCartForOrder = true;
                                 d.cartAmount = 1;
                               },
                               std::string(kRemoveFailed) + " " + kUnreachable}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike an order, which goes out without its dishId, a removal needs the id. It fails before any
// call, but still restores the dish and shows its message.
TEST_F(OrderingTest, RemovingAnEntryWithoutIdIsNeverSent) {
  auto p = dish();
  p.dish().id.reset();
  p.dish().inCartForOrder = true;
  p.dish().cartAmount = 1;
  const std::string before = state(p.dish());
  auto result = toggle(p);
  clock.drain();
  EXPECT_FALSE(result.value());
  EXPECT_TRUE(orderCalls.empty());
  EXPECT_EQ(state(p.dish()), before);
  EXPECT_EQ(context->shown, Strings{kRemoveFailed});
}

// The hint does not hold back a toggle: the order is sent and finished while the dialog is still
// open.
TEST_F(OrderingTest, TheCartHintStaysOpenWhileTheOrderRuns) {
  context->record->cartHint = true;
  context->holdHint = true;
  auto result = toggle(dish());
  clock.drain();
  EXPECT_EQ(context->hintsShown, 1);
  EXPECT_EQ(orderProcedures(), Strings{"add.caller.order.to.cart"});
  EXPECT_TRUE(result.value());
  // The answer becomes the new setting and is saved once.
  context->answerHint(false);
  clock.drain();
  EXPECT_FALSE(context->record->cartHint);
  EXPECT_EQ(context->saves, 1);
}

TEST_F(OrderingTest, ADismissedCartHintShowsAgainNextTime) {
  context->record->cartHint = true;
  context->holdHint = true;
  toggle(dish());
  clock.drain();
  // The switch was turned off inside the dialog, then the dialog was dismissed.
  context->record->cartHint = false;
  // Dismissing gives no answer, so the setting goes back to on and that is saved, even though the
  // switch had been moved.
  context->answerHint(std::nullopt);
  clock.drain();
  EXPECT_TRUE(context->record->cartHint);
  EXPECT_EQ(context->saves, 1);
}

// The hint belongs to putting something into the cart, so neither a removal nor a direct order
// shows it, though both are sent.
TEST_F(OrderingTest, NoCartHintForTakingOutOfTheCartOrOrderingDirectly) {
  context->record->cartHint = true;
  auto p = dish();
  p.dish().inCartForOrder = true;
  toggle(p);
  clock.drain();
  context->record->orderWithoutCart = true;
  toggle(dish("m2"));
  clock.drain();
  EXPECT_EQ(context->hintsShown, 0);
  EXPECT_EQ(orderCalls.size(), 2u);
}

// ---- setOrderAmount ----

TEST_F(OrderingTest, SetOrderAmountSequences) {
  struct Case {
    const char* name;
    std::optional<bool> ordered, inCartForOrder, inCartForCancellation;
    std::optional<std::int64_t> amount;
    bool withoutCart;
    int newAmount;
    Strings failing;
    Strings calls;
    Strings shown;
  };
  // Zero on an ordered dish first clears its cart entry and then cancels; in direct mode it only
  // cancels, and with the cancellation already in the cart it sends nothing. If that removal
  // fails, the cancellation is skipped and its message shown. With a positive amount a failed
  // removal is reported, but the order still goes out. A negative amount does nothing.
  const std::vector<Case> cases = {
      {"zero on an ordered dish through the cart",
       true,
       false,
       false,
       2,
       false,
       0,
       {},
       {"remove.caller.cart.entry", "add.caller.cancellation"},
       {}},
      {"zero on an ordered dish directly",
       true,
       false,
       false,
       2,
       true,
       0,
       {},
       {"add.caller.cancellation"},
       {}},
      {"zero while the cancellation is in the cart", true, false, true, 2, false, 0, {}, {}, {}},
      {"zero on a dish only in the cart",
       false,
       true,
       false,
       0,
       false,
       0,
       {},
       {"remove.caller.cart.entry"},
       {}},
      {"zero: a failed removal skips the cancellation",
       true,
       false,
       false,
       2,
       false,
       0,
       {"remove.caller.cart.entry"},
       {"remove.caller.cart.entry"},
       {kCancelFailed}},
      {"zero: a failed removal of a cart order",
       false,
       true,
       false,
       0,
       false,
       0,
       {"remove.caller.cart.entry"},
       {"remove.caller.cart.entry"},
       {kRemoveFailed}},
      {"three over a cancellation in the cart, removal failing",
       true,
       false,
       true,
       1,
       false,
       3,
       {"remove.caller.cart.entry"},
       {"remove.caller.cart.entry", "add.caller.order.to.cart"},
       {kRemoveFailed}},
      {"three on an orderable dish",
       false,
       false,
       false,
       0,
       false,
       3,
       {},
       {"add.caller.order.to.cart"},
       {}},
      {"three failing",
       false,
       false,
       false,
       0,
       false,
       3,
       {"add.caller.order.to.cart"},
       {"add.caller.order.to.cart"},
       {kAddFailed}},
      {"negative", false, false, false, 0, false, -1, {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = dish();
    setState(p.dish(), c.ordered, c.inCartForOrder, c.inCartForCancellation, c.amount,
             std::nullopt);
    context->record->orderWithoutCart = c.withoutCart;
    context->shown.clear();
    orderCalls.clear();
    failing.clear();
    for (const auto& f : c.failing)
      failing[f] = Json::object();
    auto done = setAmount(p, c.newAmount);
    // Replies are not held here, so draining runs the whole sequence to its end.
    clock.drain();
    ASSERT_TRUE(done.isReady());
    EXPECT_EQ(orderProcedures(), c.calls);
    EXPECT_EQ(context->shown, c.shown);
    // Holds after refused and failed sequences too; a leftover would block the same dish in the
    // next case.
    EXPECT_TRUE(calendar.dishPendingTrackers().empty());
  }
}

// In contrast to a toggle, there is no expected state to show, and so none to roll back, even when
// the call succeeds.
TEST_F(OrderingTest, SetOrderAmountSendsTheNewAmountAndChangesNothingLocally) {
  auto p = dish();
  const std::string before = state(p.dish());
  setAmount(p, 3);
  clock.drain();
  ASSERT_EQ(orderCalls.size(), 1u);
  EXPECT_EQ(orderCalls[0].second["amount"], 3);
  EXPECT_EQ(state(p.dish()), before);
}

TEST_F(OrderingTest, SetOrderAmountNeedsTheIdentifiers) {
  auto p = dish();
  p.dish().isOrderable = false;
  p.dish().ordered = false;
  setAmount(p, 2);  // may not be changed
  // The flag is turned back before the clock moves, so the first call stays unsent only because it
  // checked the flag before its first wait.
  p.dish().isOrderable = true;
  // A copy loses its id while the calendar's meal keeps it. It lives to the end of the test, past
  // the drains that finish the call.
  Meal noMealId = *p.meal;
  noMealId.mealId.reset();
  calendar.setOrderAmount(context, 2, *p.day, *p.group, noMealId);
  clock.drain();
  EXPECT_TRUE(orderCalls.empty());
  // The two calls so far show one message between them.
  EXPECT_EQ(context->shown, Strings{kAddFailed});

  MealGroup noGroupId = *p.group;
  noGroupId.mealGroupId.reset();
  calendar.setOrderAmount(context, 2, *p.day, noGroupId, *p.meal);
  Meal noDishId = *p.meal;
  noDishId.dish->id.reset();
  calendar.setOrderAmount(context, 2, *p.day, *p.group, noDishId);
  clock.drain();
  EXPECT_TRUE(orderCalls.empty());
  // A call stopped for a missing identifier must not leave its dish marked as pending.
  EXPECT_TRUE(pendingDishes().empty());
}

// Here the hint does hold things back: the removal goes out at once, but the cancellation waits
// until the dialog is answered. A toggle would send its call with the dialog still open.
TEST_F(OrderingTest, SetOrderAmountWaitsForTheCartHint) {
  context->record->cartHint = true;
  context->holdHint = true;
  auto p = dish();
  p.dish().ordered = true;
  p.dish().amount = 2;
  auto done = setAmount(p, 0);
  clock.drain();
  EXPECT_EQ(orderProcedures(), Strings{"remove.caller.cart.entry"});
  context->answerHint(true);
  clock.drain();
  EXPECT_EQ(orderProcedures(), (Strings{"remove.caller.cart.entry", "add.caller.cancellation"}));
  EXPECT_TRUE(done.isReady());
}

TEST_F(OrderingTest, SetOrderAmountWithoutSessionSaysTheServerWasNotReached) {
  customer->session.reset();
  auto done = setAmount(dish(), 2);
  clock.drain();
  // A failure also completes the future, so a caller waiting for it is never stuck.
  EXPECT_TRUE(done.isReady());
  EXPECT_EQ(context->shown, Strings{std::string("error: ") + kUnreachable});
}

// The running operation keeps using the records it started with, so they must outlive their
// replacement in the calendar.
TEST_F(OrderingTest, AnOperationSurvivesAReloadOfItsWeek) {
  holdReplies = true;
  auto p = dish();
  failing["add.caller.order.to.cart"] = Json::object();
  auto result = toggle(p);
  clock.drain();
  // The week is loaded anew while the order runs; the old records stay valid for the rollback.
  holdReplies = false;
  auto reload = calendar.loadWeek(customer, thisMonday, true);
  clock.drain();
  ASSERT_TRUE(reload.isReady());
  // Proves that the reload really put new records in place; otherwise the test would show nothing
  // about the old ones.
  EXPECT_NE(place("2026-03-02", "g1", "m1").meal, p.meal);
  // The failure arrives only now, so the rollback works on the records from before the reload.
  release();
  EXPECT_FALSE(result.value());
  EXPECT_EQ(context->shown, Strings{kAddFailed});
}

// After the capture the dish is changed in both directions, values to absent and absent to set,
// because a restore that only wrote present values would leave later additions behind.
TEST(FoodDayDishOrderSnapshot, CapturesAndRestoresTheWholeOrderState) {
  FoodDayDish dish;
  dish.ordered = true;
  dish.isCancelable = true;
  dish.inCartForCancellation = true;
  dish.amount = 2;
  dish.cartAmount = 2;
  auto snapshot = FoodDayDishOrderSnapshot::capture(&dish);
  dish.ordered = false;
  dish.canceled = true;
  dish.isOrderable = false;
  dish.allowMultipleDishOrders = true;
  dish.inCartForOrder = true;
  dish.inCartForCancellation.reset();
  dish.amount = 0;
  dish.cartAmount.reset();
  snapshot.restore(&dish);
  EXPECT_EQ(state(dish), "ordered+ inCartForCancellation+ amount=2 cartAmount=2 ");
  // For isOrderable and inCartForOrder this tests whether a value is present, not whether it is
  // true: both were absent at the capture and must be absent again.
  EXPECT_FALSE(dish.isOrderable || dish.allowMultipleDishOrders || dish.inCartForOrder);
  EXPECT_TRUE(dish.isCancelable.value());
  // A meal may have no dish, so a null pointer gives an empty snapshot, and restoring to null does
  // nothing.
  auto none = FoodDayDishOrderSnapshot::capture(nullptr);
  EXPECT_FALSE(none.ordered);
  none.restore(nullptr);
}

}  // namespace
}  // namespace mensalo

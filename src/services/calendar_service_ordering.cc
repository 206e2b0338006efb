// Ordering and cancelling single dishes, with the optimistic state of a tap and the pending marks
// that let the calendar show a loader for calls that take long.
#include <algorithm>
#include <iterator>

#include "mensalo/wamp/session.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/settings.h"
#include "src/models/user.h"
#include "src/services/authentication_service.h"
#include "src/services/calendar_dates.h"
#include "src/services/calendar_screen_context.h"
#include "src/services/calendar_service.h"
#include "src/services/calendar_texts.h"
#include "src/services/food_day_dish_order_snapshot.h"

namespace mensalo {

namespace {

using namespace calendar_texts;

// An absent flag counts as false, so a dish whose record lacks a field is handled as if the
// backend had said no.
bool isSet(const std::optional<bool>& flag) {
  return flag.value_or(false);
}

// A dish whose order the backend allows to change now.
bool mayChange(const FoodDayDish& dish) {
  // For an ordered dish the only change is a cancellation, so isCancelable decides and isOrderable
  // is ignored. With ordered and isOrderable true but isCancelable absent, the result is false.
  return isSet(dish.ordered) ? isSet(dish.isCancelable) : isSet(dish.isOrderable);
}

// The four combinations of "already ordered" and "already has a matching cart entry". The two
// removal cases share one backend call; the other two each have their own.
enum class ToggleCase { order, removeOrderFromCart, cancel, removeCancellationFromCart };

// The arguments of an order or cancellation; amount only for an order. Absent identifiers of the
// group and meal go out as empty texts (the backend answers with its own message); an absent dish
// id is left out.
Json orderArguments(const std::string& deliveryDate, const MealGroup& group, const Meal& meal,
                    const FoodDayDish& dish, std::optional<int> amount, bool orderWithoutCart) {
  Json kwargs = Json::object();
  kwargs["deliveryDate"] = deliveryDate;
  kwargs["mealGroupId"] = group.mealGroupId.value_or("");
  kwargs["mealId"] = meal.mealId.value_or("");
  if (dish.planningSlotId) kwargs["planningSlotId"] = *dish.planningSlotId;
  if (dish.id) kwargs["dishId"] = *dish.id;
  if (amount) kwargs["amount"] = *amount;
  kwargs["device"] = CalendarService::orderDeviceLabel;
  kwargs["orderWithoutCart"] = orderWithoutCart;
  return kwargs;
}

// Parses the day's text and writes it again in wire form. It throws on text it cannot parse, so
// both callers use it inside their outer try, where the pending marks are still taken back.
std::string deliveryDateText(const FoodDay& day) {
  auto date = CalendarDates::parseDeliveryDate(day.deliveryDate);
  if (!date) throw std::runtime_error("unreadable delivery date");
  return CalendarDates::wireText(*date);
}

}  // namespace

std::string CalendarService::buildMealGroupPendingKey(const FoodDay& foodDay,
                                                      const MealGroup& mealGroup) {
  // The first identifier that is present wins, even if its text is empty. Day "D" with mealGroupId
  // "G" gives "D::G"; with no identifier at all it gives "D::unknownMealGroup".
  const std::string* name = mealGroup.mealGroupId ? &*mealGroup.mealGroupId
                            : mealGroup.id        ? &*mealGroup.id
                            : mealGroup.name      ? &*mealGroup.name
                                                  : nullptr;
  return foodDay.deliveryDate.value_or("") + "::" + (name ? *name : "unknownMealGroup");
}

std::string CalendarService::buildDishPendingKey(const FoodDay& foodDay, const MealGroup& mealGroup,
                                                 const Meal& meal) {
  // A dish id is used alone, without day or group. An empty id must fall through, or all dishes
  // with an empty id would share one pending mark. The merges of pushed and refreshed days report
  // changed dishes under this same key, so a change here affects them too.
  if (meal.dish && meal.dish->id && !meal.dish->id->empty()) return *meal.dish->id;
  const std::string* name = meal.mealId ? &*meal.mealId
                            : meal.id   ? &*meal.id
                            : meal.name ? &*meal.name
                                        : nullptr;
  return buildMealGroupPendingKey(foodDay, mealGroup) + "::" + (name ? *name : "unknownMeal");
}

bool CalendarService::beginPendingOrder(const std::string& dishKey,
                                        const std::string& mealGroupKey) {
  // At most one call runs per dish key. On false nothing was marked, so the caller must stop
  // without calling endPendingOrder; each true needs exactly one matching endPendingOrder with the
  // same keys.
  if (dishPendingTrackers_.count(dishKey) > 0) return false;
  auto emit = [this] { emitPendingOrderUpdate(); };
  dishPendingTrackers_[dishKey] = std::make_unique<PendingTracker>(emit);
  // Several dishes of a group can be pending at once, so they share one counted tracker. The first
  // dish creates it without an increment and later ones increment it.
  if (auto it = mealGroupPendingTrackers_.find(mealGroupKey);
      it != mealGroupPendingTrackers_.end()) {
    it->second->increment();
  } else {
    mealGroupPendingTrackers_[mealGroupKey] = std::make_unique<PendingTracker>(emit);
  }
  emitPendingOrderUpdate();
  return true;
}

void CalendarService::endPendingOrder(const std::string& dishKey, const std::string& mealGroupKey) {
  if (auto it = dishPendingTrackers_.find(dishKey); it != dishPendingTrackers_.end()) {
    it->second->dispose();
    dishPendingTrackers_.erase(it);
  }
  // The group's tracker stays while decrement() returns false, so one finished dish does not clear
  // the mark of a group in which another is still pending.
  if (auto it = mealGroupPendingTrackers_.find(mealGroupKey);
      it != mealGroupPendingTrackers_.end() && it->second->decrement()) {
    it->second->dispose();
    mealGroupPendingTrackers_.erase(it);
  }
  emitPendingOrderUpdate();
}

// Rebuilds the whole event from the two tracker maps instead of patching the last one. The
// trackers hold this as their callback too, so it must give a correct result whenever it is
// called.
void CalendarService::emitPendingOrderUpdate() {
  std::set<std::string> pendingDishes, dishLoaders, pendingGroups, groupLoaders;
  for (const auto& [key, tracker] : dishPendingTrackers_) {
    pendingDishes.insert(key);
    if (tracker->showLoader) dishLoaders.insert(key);
  }
  for (const auto& [key, tracker] : mealGroupPendingTrackers_) {
    if (tracker->count <= 0) continue;
    pendingGroups.insert(key);
    if (tracker->showLoader) groupLoaders.insert(key);
  }
  PendingOrderEvent next(std::move(pendingDishes), std::move(dishLoaders), std::move(pendingGroups),
                         std::move(groupLoaders));
  // The keys whose pending or loader state this update changed.
  std::set<std::string> touched;
  // A key is touched if it is in exactly one of the old and new versions of a set. If pending goes
  // from {a} to {a, b} and loaders from {} to {a}, touched becomes {a, b}. This must run before
  // pendingOrderEvent_ is overwritten below.
  for (auto set :
       {&PendingOrderEvent::pendingDishIds, &PendingOrderEvent::loaderDishIds,
        &PendingOrderEvent::pendingMealGroupIds, &PendingOrderEvent::loaderMealGroupIds}) {
    std::set_symmetric_difference((pendingOrderEvent_.*set)().begin(),
                                  (pendingOrderEvent_.*set)().end(), (next.*set)().begin(),
                                  (next.*set)().end(), std::inserter(touched, touched.end()));
  }
  pendingOrderEvent_ = std::move(next);
  onOrderPendingChange_.add(pendingOrderEvent_);
  CalendarChange change = CalendarChange::of(CalendarChange::Kind::orderPending);
  // May be empty: the change is sent even when no key differs from the last event.
  change.pendingKeys = std::move(touched);
  change.pending = pendingOrderEvent_;
  onChange_.add(std::move(change));
}

// Follows the same four cases as ToggleCase but overwrites the flags that tell them apart, so a
// caller has to choose its case and take its snapshot first.
void CalendarService::applyOptimisticToggleOrderState(FoodDayDish* dish, bool orderWithoutCart) {
  if (dish == nullptr) return;
  if (!isSet(dish->ordered)) {
    // Checked before orderWithoutCart: a dish already in the cart is taken out of it even when
    // orders bypass the cart.
    if (isSet(dish->inCartForOrder)) {
      dish->inCartForOrder = false;
      dish->cartAmount = 0;
    } else if (orderWithoutCart) {
      dish->ordered = true;
      dish->canceled = false;
      // Keeps an amount that is already valid: 3 stays 3, while 0 or an absent amount becomes 1.
      if (dish->amount.value_or(0) < 1) dish->amount = 1;
    } else {
      dish->inCartForOrder = true;
      dish->inCartForCancellation = false;
      // Matches the amount of 1 that toggleOrder sends with the order.
      dish->cartAmount = 1;
    }
  } else if (isSet(dish->inCartForCancellation)) {
    dish->inCartForCancellation = false;
    dish->cartAmount = 0;
  } else if (orderWithoutCart) {
    dish->ordered = false;
    dish->canceled = true;
    dish->amount = 0;
  } else {
    dish->inCartForCancellation = true;
    dish->inCartForOrder = false;
    // A cancellation covers the whole order, so an ordered amount of 3 shows as 3 in the cart; an
    // absent amount counts as 1.
    dish->cartAmount = dish->amount.value_or(1);
  }
}

Future<void> CalendarService::cartHint(std::shared_ptr<CalendarScreenContext> context,
                                       std::shared_ptr<Settings> settings) {
  std::optional<bool> answer = co_await context->showCartHint(settings);
  // A hint closed without an answer leaves the hint switched on.
  settings->cartHint = answer.value_or(true);
  co_await context->saveSettings(settings);
}

// The arguments are taken by value because the coroutine can outlive the caller's temporaries. The
// session is looked up for each call, so successive steps of one action can run on different
// sessions. A missing session reaches the caller as an exception from its co_await, like a failed
// call.
Future<wamp::CallResult> CalendarService::callOnCurrentSession(std::string procedure, Json kwargs) {
  auto user = authenticationService.currentUser;
  std::shared_ptr<wamp::Session> session = sessionOf(user);
  if (!session) throw NoSessionError();
  co_return co_await session->call(procedure, nullptr, kwargs);
}

// Finds the shared owner of a record by address, not by date. The result is null for a day that is
// not in foodDays_; then the caller of the order method must keep the record alive itself.
std::shared_ptr<FoodDay> CalendarService::pinDay(const FoodDay* day) const {
  for (const auto& loaded : foodDays_) {
    if (loaded.get() == day) return loaded;
  }
  return nullptr;
}

Future<bool> CalendarService::toggleOrder(Gtk::Widget& context, FoodDay& foodDay,
                                          MealGroup& mealGroup, Meal& meal) {
  return toggleOrder(contextOf(context), foodDay, mealGroup, meal);
}

Future<bool> CalendarService::toggleOrder(std::shared_ptr<CalendarScreenContext> context,
                                          FoodDay& foodDay, MealGroup& mealGroup, Meal& meal) {
  FoodDayDish* dish = meal.dish ? &*meal.dish : nullptr;
  if (dish == nullptr || !mayChange(*dish)) co_return false;
  // Both keys are kept as copies, so the marks are removed under the names they were set with even
  // if the record changes during the call.
  const std::string dishKey = buildDishPendingKey(foodDay, mealGroup, meal);
  const std::string groupKey = buildMealGroupPendingKey(foodDay, mealGroup);
  if (!beginPendingOrder(dishKey, groupKey)) co_return false;
  // Keeps the records alive across the call even if the week is reloaded meanwhile.
  std::shared_ptr<FoodDay> pinned = pinDay(&foodDay);

  // Stands in for a finally block: the exception is carried past endPendingOrder and rethrown
  // after it. Once the marks are set, an early return from the try would leave the dish pending
  // and block later taps on it.
  std::exception_ptr unexpected;
  bool succeeded = false;
  try {
    std::shared_ptr<Settings> settings = context->settings();
    const bool orderWithoutCart = settings && settings->orderWithoutCart;
    const std::string deliveryDate = deliveryDateText(foodDay);
    const bool ordered = isSet(dish->ordered);
    // Decided before the optimistic change, which flips these flags; read afterwards, a fresh
    // order would look like a removal from the cart.
    const ToggleCase chosen =
        !ordered
            ? (isSet(dish->inCartForOrder) ? ToggleCase::removeOrderFromCart : ToggleCase::order)
            : (isSet(dish->inCartForCancellation) ? ToggleCase::removeCancellationFromCart
                                                  : ToggleCase::cancel);
    // The hint speaks of the cart, so it is not shown while orders bypass the cart.
    const bool hinted = chosen == ToggleCase::order || chosen == ToggleCase::cancel;
    if (hinted && settings && settings->cartHint && !orderWithoutCart) {
      // The order does not wait for the answer to the hint, unlike in setOrderAmount.
      unawaited(cartHint(context, settings));
    }

    // Order matters: snapshot, change, announce, then call. The card shows the new state before
    // the reply, and the snapshot still holds the old one if the call fails.
    auto rollback = FoodDayDishOrderSnapshot::capture(dish);
    applyOptimisticToggleOrderState(dish, orderWithoutCart);
    announceDishes({dishKey});
    Future<wamp::CallResult> call;
    std::string fallback;
    auto l10n = context->localizations();
    switch (chosen) {
      case ToggleCase::order:
        // The dish is already changed here, but orderArguments reads only its planning slot and
        // id, which the optimistic change leaves alone.
        call = callOnCurrentSession(
            procedureAddCallerOrderToCart(),
            orderArguments(deliveryDate, mealGroup, meal, *dish, 1, orderWithoutCart));
        fallback = addOrderFailedText(l10n);
        break;
      case ToggleCase::cancel:
        call = callOnCurrentSession(
            procedureAddCallerCancellation(),
            orderArguments(deliveryDate, mealGroup, meal, *dish, std::nullopt, orderWithoutCart));
        fallback = cancelFailedText(l10n);
        break;
      case ToggleCase::removeOrderFromCart:
      case ToggleCase::removeCancellationFromCart:
        // Without an id the backend could not tell which entry to remove.
        if (dish->id) {
          call =
              callOnCurrentSession(procedureRemoveCallerCartEntry(), Json{{"dishId", *dish->id}});
        } else {
          // A failed future instead of a throw, so that this case takes the same rollback and
          // message path as a failed call.
          call = Future<wamp::CallResult>::failedWith(MissingIdentifierError("dish without id"));
        }
        fallback = removeFailedText(l10n);
        break;
    }
    std::exception_ptr failure;
    try {
      co_await call;
    } catch (...) {
      // Only stored here; the rollback and message follow outside the handler. A failed call ends
      // in a false result, not an exception to the caller.
      failure = std::current_exception();
    }
    if (failure) {
      rollback.restore(dish);
      announceDishes({dishKey});
      // Named, not a conditional of temporaries: GCC 12 mishandles those in a coroutine.
      std::string shown;
      if (chosen == ToggleCase::order || chosen == ToggleCase::cancel) {
        shown = unreachableOr(l10n, failure, fallback);
      } else {
        shown = withUnreachableReason(l10n, failure, fallback);
      }
      context->showWampErrorOrFallback(failure, shown);
    }
    succeeded = !failure;
  } catch (...) {
    unexpected = std::current_exception();
  }
  // Reached after success, a failed call and an unexpected error alike. Only errors from outside
  // the awaited call, such as an unreadable delivery date, are rethrown.
  endPendingOrder(dishKey, groupKey);
  if (unexpected) std::rethrow_exception(unexpected);
  co_return succeeded;
}

Future<void> CalendarService::setOrderAmount(Gtk::Widget& context, int amount, FoodDay& foodDay,
                                             MealGroup& mealGroup, Meal& meal) {
  return setOrderAmount(contextOf(context), amount, foodDay, mealGroup, meal);
}

// Sets the amount to the given total through one or more calls in a row. Unlike toggleOrder it
// does not change the dish record itself, so there is nothing to roll back.
Future<void> CalendarService::setOrderAmount(std::shared_ptr<CalendarScreenContext> context,
                                             int amount, FoodDay& foodDay, MealGroup& mealGroup,
                                             Meal& meal) {
  FoodDayDish* dish = meal.dish ? &*meal.dish : nullptr;
  // Stricter than toggleOrder, and silent: without these identifiers nothing is marked, sent or
  // shown.
  if (dish == nullptr || !dish->id || !foodDay.deliveryDate || !mealGroup.mealGroupId) co_return;
  if (amount < 0) co_return;
  const std::string dishKey = buildDishPendingKey(foodDay, mealGroup, meal);
  const std::string groupKey = buildMealGroupPendingKey(foodDay, mealGroup);
  if (!beginPendingOrder(dishKey, groupKey)) co_return;
  std::shared_ptr<FoodDay> pinned = pinDay(&foodDay);
  const std::string dishId = *dish->id;

  std::exception_ptr unexpected;
  try {
    std::shared_ptr<Settings> settings = context->settings();
    const bool orderWithoutCart = settings && settings->orderWithoutCart;
    const std::string deliveryDate = deliveryDateText(foodDay);
    auto l10n = context->localizations();
    // The helpers capture locals by reference. Those live in the coroutine's frame, so they stay
    // valid across each co_await below.
    auto removeEntry = [&] {
      return callOnCurrentSession(procedureRemoveCallerCartEntry(), Json{{"dishId", dishId}});
    };
    // The add and cancellation steps name the meal; without its id they fail like a call.
    auto needsMealId = [&] {
      if (!meal.mealId) throw MissingIdentifierError("meal without id");
    };
    // Evaluated anew at each use, because the screen may have closed or the hint been switched off
    // during an earlier call.
    auto hintWanted = [&] {
      return settings && settings->cartHint && !orderWithoutCart && context->mounted();
    };

    std::exception_ptr failure;
    if (amount == 0) {
      if (isSet(dish->inCartForCancellation)) {
        // Already on its way out.
      } else if (dish->amount.value_or(0) < 1) {
        try {
          co_await removeEntry();
        } catch (...) {
          failure = std::current_exception();
        }
        if (failure)
          context->showWampErrorOrFallback(
              failure, withUnreachableReason(l10n, failure, removeFailedText(l10n)));
      } else {
        try {
          // With the cart in use, the dish's present entry goes before the cancellation is added.
          // Both are in one try, so a failed removal also stops the cancellation.
          if (!orderWithoutCart) {
            co_await removeEntry();
            if (hintWanted()) co_await cartHint(context, settings);
          }
          needsMealId();
          co_await callOnCurrentSession(
              procedureAddCallerCancellation(),
              orderArguments(deliveryDate, mealGroup, meal, *dish, std::nullopt, orderWithoutCart));
        } catch (...) {
          failure = std::current_exception();
        }
        if (failure)
          context->showWampErrorOrFallback(failure,
                                           unreachableOr(l10n, failure, cancelFailedText(l10n)));
      }
    } else {
      if (isSet(dish->inCartForCancellation)) {
        try {
          co_await removeEntry();
        } catch (...) {
          failure = std::current_exception();
        }
        // The order below is still placed.
        if (failure)
          context->showWampErrorOrFallback(
              failure, withUnreachableReason(l10n, failure, removeFailedText(l10n)));
        // Cleared because the removal's failure has been shown. Left set, it would make a
        // successful order below report that adding failed.
        failure = nullptr;
      }
      // Checked after the removal, so an update pushed during that call counts. If the dish may
      // not be changed, the method ends without an order or a message.
      if (mayChange(*dish)) {
        try {
          if (hintWanted()) co_await cartHint(context, settings);
          needsMealId();
          // The amount is the new total, not the difference: going from 2 to 5 sends 5.
          co_await callOnCurrentSession(
              procedureAddCallerOrderToCart(),
              orderArguments(deliveryDate, mealGroup, meal, *dish, amount, orderWithoutCart));
        } catch (...) {
          failure = std::current_exception();
        }
        if (failure)
          context->showWampErrorOrFallback(failure,
                                           unreachableOr(l10n, failure, addOrderFailedText(l10n)));
      }
    }
  } catch (...) {
    unexpected = std::current_exception();
  }
  // Runs for each outcome after the marks were set, so the dish can be changed again even after an
  // error.
  endPendingOrder(dishKey, groupKey);
  if (unexpected) std::rethrow_exception(unexpected);
}

}  // namespace mensalo

#pragma once

#include <set>
#include <string>
#include <utility>

#include "src/services/loading_event.h"
#include "src/services/pending_order_event.h"

namespace mensalo {

// One change of the calendar service's state and what it touched, as CalendarService::onChange
// announces it: a listener of that one stream shows anew only what a change names. Every event
// of the service's other streams is announced here too, in the same order. foodDays, dishes and
// dishProperties name the dishes they changed in place; a food-day event that matched loaded
// dishes without changing their order state names none.
struct CalendarChange {
  enum class Kind {
    // The loaded days (with an event of onFoodDaysChange). `days`: days were added, dropped or
    // replaced; otherwise only the dishes of `dishKeys` changed in place (there may be none).
    foodDays,
    // The order state of dishes changed in place outside a food-day event: the expected state
    // of a tap, its rollback. `dishKeys`.
    dishes,
    // A dish's food properties were loaded into it (its texts and CO2 value may be new):
    // `dishKeys`.
    dishProperties,
    // A load began or ended (onLoading): `loading`.
    loading,
    // The day index moved the current day (onCurrentDayChange).
    currentDay,
    // A screen set the current day itself; it goes on from there (no onCurrentDayChange).
    currentDaySet,
    daysPerPage,
    // One meal group was hidden or shown: `mealGroupId`.
    mealGroupVisibility,
    // A new cart (onCartChange).
    cart,
    // The pending orders (onOrderPendingChange): `pending`; the dish and meal-group keys whose
    // pending or loader state changed in `pendingKeys`.
    orderPending,
  };

  static CalendarChange of(Kind kind) {
    CalendarChange change;
    change.kind = kind;
    return change;
  }
  // Dishes changed in place (foodDays or dishes).
  static CalendarChange ofDishes(Kind kind, std::set<std::string> keys) {
    CalendarChange change = of(kind);
    change.dishKeys = std::move(keys);
    return change;
  }

  Kind kind = Kind::foodDays;
  bool days = false;
  // Dish keys as CalendarService::buildDishPendingKey makes them.
  std::set<std::string> dishKeys;
  std::set<std::string> pendingKeys;
  // A meal group's visibility key: its mealGroupId, "" without one.
  std::string mealGroupId;
  LoadingEvent loading;
  PendingOrderEvent pending;
};

}  // namespace mensalo

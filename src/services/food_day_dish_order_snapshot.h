#pragma once

#include <cstdint>
#include <optional>

namespace mensalo {

class FoodDayDish;

// A dish's order state as it was: the five server flags and the four cart fields. Restoring it
// puts the dish back exactly, after a failed order or around a food-property merge whose reply
// must not change what the customer ordered.
struct FoodDayDishOrderSnapshot {
  std::optional<bool> ordered;
  std::optional<bool> canceled;
  std::optional<bool> isCancelable;
  std::optional<bool> isOrderable;
  std::optional<bool> allowMultipleDishOrders;
  std::optional<bool> inCartForOrder;
  std::optional<bool> inCartForCancellation;
  std::optional<std::int64_t> amount;
  std::optional<std::int64_t> cartAmount;

  // All absent for an absent dish.
  static FoodDayDishOrderSnapshot capture(const FoodDayDish* dish);
  // Nothing for an absent dish.
  void restore(FoodDayDish* dish) const;
};

}  // namespace mensalo

/*
 * Copies a dish's order fields into a value and writes them back later.
 */
#include "src/services/food_day_dish_order_snapshot.h"

#include "src/models/dish.h"

namespace mensalo {

FoodDayDishOrderSnapshot FoodDayDishOrderSnapshot::capture(const FoodDayDish* dish) {
  if (dish == nullptr) return {};
  // The values are matched to the fields by position, so their order must follow the declaration;
  // two swapped flags would still compile.
  return {dish->ordered,
          dish->canceled,
          dish->isCancelable,
          dish->isOrderable,
          dish->allowMultipleDishOrders,
          dish->inCartForOrder,
          dish->inCartForCancellation,
          dish->amount,
          dish->cartAmount};
}

void FoodDayDishOrderSnapshot::restore(FoodDayDish* dish) const {
  if (dish == nullptr) return;
  // Absent values are written too, so a field filled in since the capture becomes absent again.
  dish->ordered = ordered;
  dish->canceled = canceled;
  dish->isCancelable = isCancelable;
  dish->isOrderable = isOrderable;
  dish->allowMultipleDishOrders = allowMultipleDishOrders;
  dish->inCartForOrder = inCartForOrder;
  dish->inCartForCancellation = inCartForCancellation;
  dish->amount = amount;
  dish->cartAmount = cartAmount;
}

}  // namespace mensalo

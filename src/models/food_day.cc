/*
 * Fills the meal plan from nested JSON maps: a day reads its meal groups, a group its meals and a
 * meal its dish. The fromMap functions run updateFromMap on a new object.
 */
#include "src/models/food_day.h"

namespace mensalo {
Meal Meal::fromMap(const Json& map) {
  Meal meal;
  meal.updateFromMap(map);
  return meal;
}

void Meal::updateFromMap(const Json& map) {
  AbstractModel::updateFromMap(map);
  MapReader r(map);
  name = r.text("name");
  // The dish is built anew rather than updated, and a map without one clears the old dish.
  if (const Json* d = r.map("dish")) {
    dish = FoodDayDish::fromMap(*d);
  } else {
    dish.reset();
  }
  mealId = r.text("mealId");
  r.wholeNumber("orderNumber");
  r.boolean("orderable");
  r.number("taxRate");
  r.number("grossPrice");
  r.number("clientGrossPrice");
}

MealGroup MealGroup::fromMap(const Json& map) {
  MealGroup group;
  group.updateFromMap(map);
  return group;
}

void MealGroup::updateFromMap(const Json& map) {
  AbstractModel::updateFromMap(map);
  MapReader r(map);
  name = r.text("name");
  mealGroupId = r.text("mealGroupId");
  description = r.text("description");
  // Unlike the texts above, these lists keep their value when the key is missing or null.
  keepRecordList(meals, r, "meals");
  keepRecordList(recipeGroups, r, "recipeGroups");
  r.wholeNumber("orderNumber");
}

FoodDay FoodDay::fromMap(const Json& map) {
  FoodDay day;
  day.updateFromMap(map);
  return day;
}

void FoodDay::updateFromMap(const Json& map) {
  MapReader r(map);
  deliveryDate = r.text("deliveryDate");
  keepRecordList(mealsGroups, r, "mealsGroups");
}

}  // namespace mensalo

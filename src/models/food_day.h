#pragma once

#include <optional>
#include <string>
#include <vector>

#include "src/models/abstract_model.h"
#include "src/models/dish.h"
#include "src/models/recipe_group.h"

namespace mensalo {

class Meal : public AbstractModel {
 public:
  std::optional<std::string> name;
  std::optional<FoodDayDish> dish;
  std::optional<std::string> mealId;

  static Meal fromMap(const Json& map);
  void updateFromMap(const Json& map);
};

class MealGroup : public AbstractModel {
 public:
  std::optional<std::string> name;
  std::optional<std::string> mealGroupId;
  std::optional<std::string> description;
  std::optional<std::vector<Meal>> meals;
  std::optional<std::vector<RecipeGroup>> recipeGroups;

  static MealGroup fromMap(const Json& map);
  void updateFromMap(const Json& map);
};

// One delivery day of the meal plan.
struct FoodDay {
  // The date as sent; the meal-planning code reads it as the start of that day in Berlin.
  std::optional<std::string> deliveryDate;
  std::optional<std::vector<MealGroup>> mealsGroups;

  static FoodDay fromMap(const Json& map);
  void updateFromMap(const Json& map);
};

}  // namespace mensalo

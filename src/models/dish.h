/*
 * Declares a dish and an extended dish that adds order state and food properties; both are filled
 * by merging maps. The methods are not virtual, so an update through a Dish reference leaves the
 * FoodDayDish fields alone. Neither class has a toMap of its own: the inherited one writes the
 * identifiers only.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "src/extensions/tz_date_time_extension.h"
#include "src/models/abstract_model.h"
#include "src/models/dish_description.h"
#include "src/models/food_properties.h"
#include "src/models/recipe_group.h"

namespace mensalo {

// A dish. Every field keeps its value when its key is missing or null, so partial maps merge in.
class Dish : public AbstractModel {
 public:
  std::optional<std::string> name;
  std::optional<std::string> ownerName;
  std::optional<std::string> description;
  // Replaced as a whole by an update that brings one, not merged part by part.
  std::optional<DishDescription> dishDescription;
  // Milliseconds since the epoch.
  std::optional<std::int64_t> deliveryDate;
  std::optional<std::string> bluePrintDishId;
  std::optional<std::string> mealId;
  std::optional<std::string> mealGroupId;
  std::optional<bool> isArticleBased;
  std::optional<std::int64_t> maxAmount;
  std::optional<std::int64_t> amount;
  std::optional<std::int64_t> cartAmount;
  std::optional<std::int64_t> orderAmount;
  // Read from ISO 8601 text; one that cannot be parsed makes the update throw.
  std::optional<TZDateTime> orderedAt;
  std::optional<std::string> orderedBy;
  std::optional<std::string> orderedById;
  // Taken as sent, without a type test.
  std::optional<Json> cancelable;
  std::optional<std::vector<RecipeGroup>> recipeGroups;

  static Dish fromMap(const Json& map);
  // A value once set cannot be unset this way; build a new dish with fromMap for that.
  void updateFromMap(const Json& map);
};

// The dish of a meal with its order state, cart flags and food properties.
class FoodDayDish : public Dish {
 public:
  std::optional<std::string> planningSlotId;
  // Has a key of its own, apart from the inherited ownerName.
  std::optional<std::string> owner;
  std::optional<std::string> ownerId;
  std::optional<bool> isClient;
  std::optional<bool> isCostCenter;
  std::optional<bool> ordered;
  std::optional<bool> canceled;
  std::optional<bool> inCartForOrder;
  std::optional<bool> inCartForCancellation;
  std::optional<bool> isCancelable;
  std::optional<bool> isOrderable;
  std::optional<bool> allowMultipleDishOrders;
  std::optional<double> normedDishWeight;
  std::optional<double> dishWeight;
  std::optional<std::vector<Allergen>> allergens;
  std::optional<std::vector<Additive>> additives;
  std::optional<std::vector<ValuedNutrition>> nutritions;
  std::optional<std::vector<ComponentNutritionValue>> carbsValues;
  // Unset until a map brings the list, which is not the same as an empty list.
  std::optional<std::vector<ComponentAllergen>> componentAllergens;
  std::optional<double> caloriesPer100g;
  // Updates store only figures above 0, so a dish whose map said 0 looks like one without a
  // figure.
  std::optional<double> co2Per100g;
  // This flag and the two hasLoaded flags are read from maps like the other fields; no method here
  // sets them by itself.
  std::optional<bool> loadingFoodProperties;
  std::optional<bool> hasLoadedFoodProperties;
  std::optional<bool> hasLoadedComponentFoodProperties;
  std::optional<bool> equalArticlesPerWeek;

  static FoodDayDish fromMap(const Json& map);
  // Covers the keys of Dish too, so one call is enough.
  void updateFromMap(const Json& map);
};

}  // namespace mensalo

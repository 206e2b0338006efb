/*
 * Merges backend maps into dishes. Each fromMap starts from a new object and hands over to
 * updateFromMap; for a FoodDayDish that runs the Dish update first and then reads its own keys
 * from the same map. Simple values go through keepValue together with the field they belong to,
 * while a few keys need steps of their own. Some lists are parsed without being stored.
 */
#include "src/models/dish.h"

#include "src/extensions/iso8601.h"
#include "src/models/format_exception.h"

namespace mensalo {
Dish Dish::fromMap(const Json& map) {
  Dish dish;
  dish.updateFromMap(map);
  return dish;
}

void Dish::updateFromMap(const Json& map) {
  AbstractModel::updateFromMap(map);
  MapReader r(map);
  keepValue(name, r.text("name"));
  keepValue(ownerName, r.text("ownerName"));
  keepValue(description, r.text("description"));
  // A description in the map replaces the old one whole; translations or sections that only the
  // old one had are gone.
  if (const Json* d = r.map("dishDescription")) dishDescription = DishDescription::fromMap(*d);
  keepValue(deliveryDate, r.wholeNumber("deliveryDate"));
  keepValue(bluePrintDishId, r.text("bluePrintDishId"));
  keepValue(mealId, r.text("mealId"));
  keepValue(mealGroupId, r.text("mealGroupId"));
  keepValue(isArticleBased, r.boolean("isArticleBased"));
  keepValue(maxAmount, r.wholeNumber("maxAmount"));
  keepValue(amount, r.wholeNumber("amount"));
  keepValue(cartAmount, r.wholeNumber("cartAmount"));
  keepValue(orderAmount, r.wholeNumber("orderAmount"));
  // This time comes as ISO 8601 text, unlike deliveryDate, which is a number. A text that cannot
  // be parsed throws before orderedAt is touched, and no text leaves it as it was.
  if (auto text = r.text("orderedAt")) {
    auto parsed = tryParseIso8601(*text);
    if (!parsed) throw FormatException("Invalid date format: " + *text);
    orderedAt = parsed;
  }
  keepValue(orderedBy, r.text("orderedBy"));
  keepValue(orderedById, r.text("orderedById"));
  if (const Json* v = r.value("cancelable")) cancelable = *v;
  keepRecordList(recipeGroups, r, "recipeGroups");
}

FoodDayDish FoodDayDish::fromMap(const Json& map) {
  FoodDayDish dish;
  dish.updateFromMap(map);
  return dish;
}

void FoodDayDish::updateFromMap(const Json& map) {
  // The qualifier is needed: this method hides the one in Dish, and an unqualified call would call
  // itself without end.
  Dish::updateFromMap(map);
  MapReader r(map);
  keepValue(planningSlotId, r.text("planningSlotId"));
  keepValue(owner, r.text("owner"));
  keepValue(ownerId, r.text("ownerId"));
  keepValue(isClient, r.boolean("isClient"));
  keepValue(isCostCenter, r.boolean("isCostCenter"));
  keepValue(ordered, r.boolean("ordered"));
  keepValue(canceled, r.boolean("canceled"));
  keepValue(inCartForOrder, r.boolean("inCartForOrder"));
  keepValue(inCartForCancellation, r.boolean("inCartForCancellation"));
  keepValue(isCancelable, r.boolean("isCancelable"));
  keepValue(isOrderable, r.boolean("isOrderable"));
  keepValue(allowMultipleDishOrders, r.boolean("allowMultipleDishOrders"));
  keepValue(normedDishWeight, r.number("normedDishWeight"));
  keepValue(dishWeight, r.number("dishWeight"));
  // The results of these five calls, and of overwrittenDishes below, are dropped, as FoodDayDish
  // has no fields for them.
  r.records<Allergen>("incompatibleAllergens", Allergen::fromMap);
  r.records<Additive>("incompatibleAdditives", Additive::fromMap);
  r.records<ArticleGroup>("incompatibleArticleGroups", ArticleGroup::fromMap);
  r.records<ValuedNutrition>("incompatibleNutritions", ValuedNutrition::fromMap);
  r.records<Article>("incompatibleArticles", Article::fromMap);
  keepRecordList(allergens, r, "allergens");
  keepRecordList(additives, r, "additives");
  keepRecordList(nutritions, r, "nutritions");
  keepRecordList(carbsValues, r, "carbsValues");
  // A list in the map replaces the old one as a whole; elements are not merged one by one.
  if (const Json* list = r.list("componentAllergens")) {
    componentAllergens = mapElements<ComponentAllergen>(*list, ComponentAllergen::fromMap);
  }
  keepValue(caloriesPer100g, r.number("caloriesPer100g"));
  // Zero and negative figures count as no figure: with 120.5 stored, 0 changes nothing and 80
  // replaces it.
  if (auto co2 = r.tolerantNumber("co2Per100g"); co2 && *co2 > 0) co2Per100g = co2;
  r.records<Dish>("overwrittenDishes", Dish::fromMap);
  keepValue(loadingFoodProperties, r.boolean("loadingFoodProperties"));
  keepValue(hasLoadedFoodProperties, r.boolean("hasLoadedFoodProperties"));
  keepValue(hasLoadedComponentFoodProperties, r.boolean("hasLoadedComponentFoodProperties"));
  keepValue(equalArticlesPerWeek, r.boolean("equalArticlesPerWeek"));
}

}  // namespace mensalo

/*
 * Checks how food days, dishes, nutrition values and carts read their JSON and, above all, what a
 * second, partial update leaves behind. Records are filled by fromMap, updated in place by
 * updateFromMap, and then inspected for kept and cleared fields. The outcome depends on the
 * record: a dish merges key by key, while days, meals and cart entries keep some fields and clear
 * others whose keys are missing. Bad input is expected to throw, mostly a TypeError.
 */
#include <gtest/gtest.h>

#include "src/models/cart.h"
#include "src/models/food_day.h"
#include "src/models/format_exception.h"
#include "tests/models/json_text.h"

namespace mensalo {
namespace {

using test::parse;

// Starting point for the merge tests below, which rely on its values: 12.5 for the CO2 figure,
// true for ordered and the one-element lists.
const char* kDish = R"({"id":"d1","name":"Nudeln","amount":1,"ordered":true,"canceled":false,
  "dishDescription":{"textSections":[{"text":"Nudeln"}]},"allergens":[{"name":"Gluten"}],
  "nutritions":[{"name":"Fett","dose":1.5,"normedDose":2,"unit":{"unit":"g"}}],
  "co2Per100g":12.5,"dishWeight":250.0,"orderedAt":"2026-03-02T10:00:00Z","cancelable":"maybe"})";

// An absent key means unchanged for a dish, nested description and lists included.
TEST(FoodDayDishTest, PartialMapChangesOnlyItsKeys) {
  auto dish = FoodDayDish::fromMap(parse(kDish));
  dish.updateFromMap(parse(R"({"ordered":false})"));
  EXPECT_EQ(dish.ordered, false);
  EXPECT_EQ(dish.name, "Nudeln");
  EXPECT_EQ(dish.amount, 1);
  EXPECT_EQ(dish.id, "d1");
  EXPECT_EQ(dish.dishDescription->textSections.size(), 1u);
  EXPECT_EQ(dish.allergens->size(), 1u);
  EXPECT_EQ(*dish.nutritions->at(0).unit->unit, "g");
  EXPECT_DOUBLE_EQ(*dish.nutritions->at(0).normedDose, 2.0);
  // This field is held as raw JSON, so a string is stored as it came instead of being rejected.
  EXPECT_EQ(*dish.cancelable, Json("maybe"));
  EXPECT_DOUBLE_EQ(*dish.dishWeight, 250.0);
}

// A CO2 figure is taken over only if it is a number above zero. Zero, negative values, strings and
// null leave the earlier 12.5 in place without an error.
TEST(FoodDayDishTest, Co2AndWeights) {
  struct Case {
    const char* map;
    double co2;
  } cases[] = {{R"({"co2Per100g":0})", 12.5},
               {R"({"co2Per100g":-3})", 12.5},
               {R"({"co2Per100g":"12"})", 12.5},
               {R"({"co2Per100g":null})", 12.5},
               {R"({"co2Per100g":7})", 7.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.map);
    // A new dish for each row, so that no row's result can carry over into the next.
    auto dish = FoodDayDish::fromMap(parse(kDish));
    dish.updateFromMap(parse(c.map));
    EXPECT_DOUBLE_EQ(*dish.co2Per100g, c.co2);
  }
  // Weights are real numbers that the backend may write without a fraction.
  EXPECT_DOUBLE_EQ(*FoodDayDish::fromMap(parse(R"({"normedDishWeight":250})")).normedDishWeight,
                   250);
  EXPECT_DOUBLE_EQ(*FoodDayDish::fromMap(parse(R"({"dishWeight":250.5})")).dishWeight, 250.5);
  // A weight is stricter than the CO2 figure: a numeric string throws.
  EXPECT_THROW(FoodDayDish::fromMap(parse(R"({"dishWeight":"250"})")), TypeError);
}

TEST(FoodDayDishTest, ListsAndValidatedKeys) {
  auto dish = FoodDayDish::fromMap(
      parse(R"({"componentAllergens":[{"name":"Sauce","allergens":[{"name":"Ei"},"x"]},"text"]})"));
  // Entries that are not objects are skipped in the component list and again in its inner
  // allergens.
  ASSERT_EQ(dish.componentAllergens->size(), 1u);
  EXPECT_EQ(dish.componentAllergens->at(0).allergens->size(), 1u);
  // These keys are checked in full, so one bad entry fails the dish, even deep inside a unit. An
  // amount written as 1.0 is refused too, although its value is whole.
  struct Case {
    const char* map;
  } failing[] = {
      {R"({"carbsValues":[{"componentName":"a"},"text"]})"},
      {R"({"incompatibleArticles":[{"processBaseUnit":{"parentUnit":{"factor":"x"}}}]})"},
      {R"({"overwrittenDishes":[{"amount":1.5}]})"},
      {R"({"incompatibleAllergens":"x"})"},
      {R"({"amount":1.0})"},
      {R"({"componentAllergens":{}})"},
      {R"({"orderedAt":5})"}};
  for (const auto& c : failing) {
    SCOPED_TRACE(c.map);
    EXPECT_THROW(FoodDayDish::fromMap(parse(c.map)), TypeError);
  }
  // A date of the wrong type is a TypeError, but a string that is no date gives a FormatException,
  // so callers have to expect both.
  EXPECT_THROW(FoodDayDish::fromMap(parse(R"({"orderedAt":"yesterday"})")), FormatException);
}

// No rollback takes place: the name was stored before the bad value was reached, and ordered keeps
// its earlier true.
TEST(FoodDayDishTest, FailingKeyKeepsEarlierValues) {
  auto dish = FoodDayDish::fromMap(parse(kDish));
  EXPECT_THROW(dish.updateFromMap(parse(R"({"name":"Reis","ordered":"yes"})")), TypeError);
  EXPECT_EQ(dish.name, "Reis");
  EXPECT_EQ(dish.ordered, true);
}

TEST(FoodDayTest, GroupsMealsAndDishes) {
  auto day = FoodDay::fromMap(parse(R"({"deliveryDate":"2026-03-02","mealsGroups":[
      {"id":"g","name":"Menü","orderNumber":1,"meals":[{"id":"m","mealId":"m1","dish":{"name":"Nudeln"},"grossPrice":3}],
       "recipeGroups":[{"name":"R","componentNames":{"textSections":[{"text":"x"}]},"deleted":false}]}]})"));
  ASSERT_EQ(day.mealsGroups->size(), 1u);
  auto& group = day.mealsGroups->at(0);
  EXPECT_EQ(group.meals->at(0).dish->name, "Nudeln");
  EXPECT_EQ(group.recipeGroups->at(0).componentNames->textSections.size(), 1u);

  // This key lacks the "s" of mealsGroups, so it is not recognised and the list survives. The
  // delivery date, by contrast, is cleared when its key is missing.
  day.updateFromMap(parse(R"({"mealGroups":[]})"));
  EXPECT_EQ(day.mealsGroups->size(), 1u);
  EXPECT_FALSE(day.deliveryDate);

  group.updateFromMap(parse(R"({"name":"Neu"})"));
  EXPECT_EQ(group.meals->size(), 1u);
  EXPECT_FALSE(group.mealGroupId);
  auto& meal = group.meals->at(0);
  // A meal loses its dish when the map has none but keeps its id, unlike a dish, which would keep
  // both.
  meal.updateFromMap(parse(R"({"name":"x"})"));
  EXPECT_FALSE(meal.dish);
  EXPECT_EQ(meal.id, "m");
  // The errors sit at different depths, from the group list down to single meal fields, and all of
  // them reach the caller of FoodDay::fromMap.
  for (const char* bad : {R"({"mealsGroups":["x"]})", R"({"mealsGroups":[{"orderNumber":"1"}]})",
                          R"({"mealsGroups":[{"meals":[{"orderable":1}]}]})",
                          R"({"mealsGroups":[{"meals":[{"taxRate":"7"}]}]})"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(FoodDay::fromMap(parse(bad)), TypeError);
  }
}

// One map fills the component's own name together with the dose fields, and the whole number 3
// reads as 3.0.
TEST(NutritionTest, ComponentValueReadsEveryLevel) {
  auto value = ComponentNutritionValue::fromMap(
      parse(R"({"id":"n","name":"Kohlenhydrate","componentName":"Sauce","dose":3,"limit":2.5})"));
  EXPECT_EQ(value.componentName, "Sauce");
  EXPECT_DOUBLE_EQ(*value.dose, 3.0);
  EXPECT_FALSE(value.normedDose);
  EXPECT_THROW(ValuedNutrition::fromMap(parse(R"({"dosePer100g":"1"})")), TypeError);
}

TEST(CartTest, EntriesAndAmounts) {
  auto cart = Cart::fromMap(parse(R"({"entries":[
      {"deliveryDate":1772442000000,"amount":2,"dishId":"d","dishDescription":{"textSections":[{"text":"x"}]},
       "selectedArticles":["a"],"isCanceled":false,"old":{"amount":1}},
      {"amount":2.5}]})"));
  ASSERT_EQ(cart.entries->size(), 2u);
  // The amount keeps the kind of number it was written as, so 2 stays an integer and 2.5 a float.
  EXPECT_TRUE(cart.entries->at(0).amount->is_number_integer());
  EXPECT_TRUE(cart.entries->at(1).amount->is_number_float());

  // A missing entries key keeps the list; emptying the cart takes an explicit empty list, as
  // further below.
  cart.updateFromMap(parse(R"({})"));
  EXPECT_EQ(cart.entries->size(), 2u);
  // This refers into the cart's list, so it must not be used after the update that replaces the
  // entries.
  auto& entry = cart.entries->at(0);
  // The description survives a map without it, while dishId, amount and isCanceled are cleared.
  entry.updateFromMap(parse(R"({"isChanged":true})"));
  EXPECT_EQ(entry.dishDescription->textSections.size(), 1u);
  EXPECT_FALSE(entry.dishId);
  EXPECT_FALSE(entry.amount);
  EXPECT_FALSE(entry.isCanceled);
  EXPECT_EQ(entry.isChanged, true);
  cart.updateFromMap(parse(R"({"entries":[]})"));
  EXPECT_TRUE(cart.entries->empty());

  // Lists of article ids accept strings only, and the nested old entry is checked like the entry
  // itself.
  for (const char* bad :
       {R"({"entries":["x"]})", R"({"entries":[{"amount":"2"}]})",
        R"({"entries":[{"selectedArticles":[1]}]})", R"({"entries":[{"oldSelectedArticles":"a"}]})",
        R"({"entries":[{"old":{"isChanged":1}}]})", R"({"entries":[{"meal":1}]})"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(Cart::fromMap(parse(bad)), TypeError);
  }
}

}  // namespace
}  // namespace mensalo

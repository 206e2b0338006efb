/*
 * Fills units, articles, allergens, additives and nutrition values from JSON maps. The fromMap
 * functions go through build, which runs the type's updateFromMap on a new record. Derived types
 * call their base's updateFromMap first and then read their own keys from the same map.
 */
#include "src/models/food_properties.h"

namespace mensalo {
namespace {

// T needs a default constructor and an updateFromMap. The call is made on T itself, so the most
// derived version runs, or the inherited one where T declares none.
template <typename T>
T build(const Json& map) {
  T record;
  record.updateFromMap(map);
  return record;
}

}  // namespace

ArticleUnit ArticleUnit::fromMap(const Json& map) {
  return build<ArticleUnit>(map);
}

void ArticleUnit::updateFromMap(const Json& map) {
  AbstractModel::updateFromMap(map);
  MapReader r(map);
  unit = r.text("unit");
  name = r.text("name");
  r.number("factor");
  r.text("parentUnitId");
  if (const Json* parent = r.map("parentUnit")) ArticleUnit::fromMap(*parent);
}

void NamedFoodRecord::updateFromMap(const Json& map) {
  AbstractModel::updateFromMap(map);
  name = MapReader(map).text("name");
}

Article Article::fromMap(const Json& map) {
  return build<Article>(map);
}

void Article::updateFromMap(const Json& map) {
  NamedFoodRecord::updateFromMap(map);
  MapReader r(map);
  r.text("packageInfo");
  r.text("description");
  r.number("kiloCaloriesPer100g");
  r.number("kilosPerProcessUnit");
  if (const Json* unit = r.map("processBaseUnit")) ArticleUnit::fromMap(*unit);
  r.number("kilosPerStockUnit");
  if (const Json* unit = r.map("stockBaseUnit")) ArticleUnit::fromMap(*unit);
}

ArticleGroup ArticleGroup::fromMap(const Json& map) {
  return build<ArticleGroup>(map);
}
Additive Additive::fromMap(const Json& map) {
  return build<Additive>(map);
}
Allergen Allergen::fromMap(const Json& map) {
  return build<Allergen>(map);
}

ComponentAllergen ComponentAllergen::fromMap(const Json& map) {
  return build<ComponentAllergen>(map);
}

// Merges instead of overwriting: a missing name, variant or list leaves the old value, so a second
// map can add to the first. A list that is present replaces the old one as a whole.
void ComponentAllergen::updateFromMap(const Json& map) {
  MapReader r(map);
  if (auto v = r.text("name")) name = std::move(v);
  if (auto v = r.text("variantUuid")) variantUuid = std::move(v);
  if (const Json* list = r.tolerantList("additives")) {
    additives = mapElements<Additive>(*list, Additive::fromMap);
  }
  if (const Json* list = r.tolerantList("allergens")) {
    allergens = mapElements<Allergen>(*list, Allergen::fromMap);
  }
}

void Nutrition::updateFromMap(const Json& map) {
  AbstractModel::updateFromMap(map);
  MapReader r(map);
  name = r.text("name");
  // The unit is cleared when the map has none, so an updated record does not keep the unit of its
  // earlier data.
  if (const Json* u = r.map("unit")) {
    unit = ArticleUnit::fromMap(*u);
  } else {
    unit.reset();
  }
  r.number("dosePer100g");
  r.number("limit");
}

ValuedNutrition ValuedNutrition::fromMap(const Json& map) {
  return build<ValuedNutrition>(map);
}

// The base call fills the name and unit; the amounts are read afterwards and become unset when
// their keys are missing.
void ValuedNutrition::updateFromMap(const Json& map) {
  Nutrition::updateFromMap(map);
  MapReader r(map);
  dose = r.number("dose");
  normedDose = r.number("normedDose");
}

ComponentNutritionValue ComponentNutritionValue::fromMap(const Json& map) {
  return build<ComponentNutritionValue>(map);
}

void ComponentNutritionValue::updateFromMap(const Json& map) {
  ValuedNutrition::updateFromMap(map);
  MapReader r(map);
  componentName = r.text("componentName");
  dose = r.number("dose");
}

}  // namespace mensalo

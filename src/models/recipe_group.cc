/*
 * Builds a recipe group from JSON with strict reads, where a missing key clears its field.
 */
#include "src/models/recipe_group.h"

namespace mensalo {

RecipeGroup RecipeGroup::fromMap(const Json& map) {
  RecipeGroup group;
  group.updateFromMap(map);
  return group;
}

void RecipeGroup::updateFromMap(const Json& map) {
  AbstractModel::updateFromMap(map);
  MapReader r(map);
  name = r.text("name");
  if (const Json* names = r.map("componentNames")) {
    componentNames = DishDescription::fromMap(*names);
  } else {
    componentNames.reset();
  }
  // Neither value is stored; the two reads only reject a wrong type.
  r.wholeNumber("orderNumber");
  r.boolean("deleted");
}

}  // namespace mensalo

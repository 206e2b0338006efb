/*
 * Declares a model with two optional fields that can be built from a JSON map or overwritten from
 * one in place.
 */
#pragma once

#include <optional>
#include <string>

#include "src/models/abstract_model.h"
#include "src/models/dish_description.h"

namespace mensalo {

class RecipeGroup : public AbstractModel {
 public:
  std::optional<std::string> name;
  std::optional<DishDescription> componentNames;

  static RecipeGroup fromMap(const Json& map);
  void updateFromMap(const Json& map);
};

}  // namespace mensalo

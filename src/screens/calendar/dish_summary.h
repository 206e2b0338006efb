#pragma once

#include <gtkmm/box.h>

#include "src/models/dish.h"

namespace mensalo {

// A dish in two lines at most: its text (or, without one, its name) in large type, then the
// recipe groups it includes.
class DishSummary : public Gtk::Box {
 public:
  explicit DishSummary(const FoodDayDish& dish);

  // "a, b" of the recipe groups' names that are present and not blank.
  static std::string recipeGroupNames(const FoodDayDish& dish);
};

}  // namespace mensalo

#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "mensalo/wamp/json.h"

namespace mensalo::bench {

// The meal groups of one day of the calendar benchmarks, as the backend sends them: three groups
// of three dishes. `dishOf(group, meal)` gives each dish's own fields.
inline Json benchMealGroups(const std::function<Json(int group, int meal)>& dishOf) {
  Json groups = Json::array();
  for (int g = 0; g < 3; ++g) {
    Json meals = Json::array();
    for (int m = 0; m < 3; ++m) {
      meals.push_back({{"mealId", "m" + std::to_string(m)},
                       {"name", "Menü " + std::to_string(m + 1)},
                       {"dish", dishOf(g, m)}});
    }
    groups.push_back({{"mealGroupId", "g" + std::to_string(g)},
                      {"name", "Linie " + std::to_string(g + 1)},
                      {"meals", meals}});
  }
  return groups;
}

// A dish of those groups: orderable, a text with a mark, a CO2 value when asked for.
inline Json benchDish(const std::string& id, std::int64_t deliveryMs, double co2) {
  return {{"id", id},
          {"name", "Gericht " + id},
          {"deliveryDate", deliveryMs},
          {"isOrderable", true},
          {"isCancelable", true},
          {"ordered", false},
          {"amount", 0},
          {"co2Per100g", co2},
          {"dishWeight", 0.4},
          {"dishDescription",
           {{"textSections",
             Json::array({{{"text", "Kartoffeln mit Gemüse der Saison, Kräuterdip " + id}},
                          {{"text", "A,G"}, {"superscript", true}, {"tooltip", "Gluten"}}})}}}};
}

}  // namespace mensalo::bench

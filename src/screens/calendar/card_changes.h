#pragma once

#include <set>
#include <string>

#include "src/services/calendar_change.h"

namespace mensalo {

// What the cards of the built columns must show anew, gathered from the calendar's changes.
struct CardChanges {
  // Dish and meal-group keys whose order state or pending mark changed: the order controls of
  // their cards.
  std::set<std::string> orderKeys;
  // Dish keys whose record changed beyond its order state: their whole cards.
  std::set<std::string> refreshKeys;
  // Meal groups hidden or shown, by visibility key.
  std::set<std::string> visibilityKeys;

  void add(const CalendarChange& change);
  bool empty() const { return orderKeys.empty() && refreshKeys.empty() && visibilityKeys.empty(); }
};

}  // namespace mensalo

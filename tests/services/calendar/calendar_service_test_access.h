#pragma once

#include <optional>
#include <utility>

#include "src/services/calendar_service.h"

namespace mensalo {

// What the backend would have brought the calendar service, put there directly: for a test (or a
// benchmark) that needs a state without the events that would announce it.
struct CalendarServiceTestAccess {
  // A cart the service holds without having told anyone.
  static void setCartSilently(CalendarService& service, std::optional<Cart> cart) {
    service.cart_ = std::move(cart);
  }
  // Loaded days that no event announced (the calendar benchmark times what follows a reply).
  static void setFoodDaysSilently(CalendarService& service, CalendarService::FoodDayList days) {
    service.foodDays_ = std::move(days);
  }
};

}  // namespace mensalo

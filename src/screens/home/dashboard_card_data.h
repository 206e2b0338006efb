#pragma once

#include <string>

namespace mensalo {

// One route card of the customer home's grid. The sign-out card has no route.
struct DashboardCardData {
  std::string route;
  char32_t icon = 0;
  std::string title;
  std::string subtitle;
  // The icon points the other way in right-to-left text.
  bool mirrored = false;

  bool isSignOut() const { return route.empty(); }
};

}  // namespace mensalo

#pragma once

#include <optional>
#include <string>

#include "src/screens/screen.h"

namespace mensalo {

// The home page by role: the management dashboard for administrators, the customer home screen
// for everyone else.
class DashboardEntryPointScreen : public Screen {
 public:
  explicit DashboardEntryPointScreen(std::optional<std::string> role);

  const std::optional<std::string> role;
};

}  // namespace mensalo

#pragma once

#include <optional>
#include <string>

#include "src/enums/dashboard_entry_point.h"
#include "src/screens/screen.h"

namespace mensalo {

// The home page by role: the management dashboard for administrators, the customer home screen
// for everyone else.
class DashboardEntryPointScreen : public Screen {
 public:
  explicit DashboardEntryPointScreen(std::optional<std::string> role);

  // A role of the same kind keeps the screen shown and its state; another kind replaces it.
  void setRole(std::optional<std::string> role);

  const std::optional<std::string>& role() const { return role_; }
  DashboardEntryPoint::Value kind() const { return kind_; }
  // The management dashboard or the customer home.
  Screen* shown() const { return shown_; }

 private:
  void build();

  std::optional<std::string> role_;
  DashboardEntryPoint::Value kind_;
  Screen* shown_ = nullptr;
};

}  // namespace mensalo

/*
 * Chooses the dashboard for a role once, at construction, and embeds it as a child filling this
 * page.
 */
#include "src/screens/dashboard/dashboard_entry_point_screen.h"

#include "src/enums/dashboard_entry_point.h"
#include "src/screens/dashboard/dashboard_screen.h"
#include "src/screens/dashboard/management_dashboard_screen.h"

namespace mensalo {

DashboardEntryPointScreen::DashboardEntryPointScreen(std::optional<std::string> role)
    : Screen("screen_dashboard_entry_point"), role(std::move(role)) {
  Screen* shown = nullptr;
  // The parameter of the same name was moved from above, so the member must be read through this.
  if (DashboardEntryPoint::fromRole(this->role) == DashboardEntryPoint::management) {
    shown = Gtk::manage(new ManagementDashboardScreen());
  } else {
    shown = Gtk::manage(new DashboardScreen());
  }
  pack_start(*shown, true, true);
  shown->show();
}

}  // namespace mensalo

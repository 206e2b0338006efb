/*
 * Names the administrators' home page and gives it a placeholder title with the navigation
 * drawer's dashboard label.
 */
#include "src/screens/dashboard/management_dashboard_screen.h"

#include "src/generated/i18n/app_localizations.h"
#include "src/screens/placeholder_title.h"

namespace mensalo {

ManagementDashboardScreen::ManagementDashboardScreen() : Screen("screen_management_dashboard") {
  showPlaceholderTitle(*this, &AppLocalizations::navigation_drawer_label_dashboard);
}

}  // namespace mensalo

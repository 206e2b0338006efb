#include "src/screens/dashboard/dashboard_screen.h"

#include "src/generated/i18n/app_localizations.h"
#include "src/screens/placeholder_title.h"

namespace mensalo {

DashboardScreen::DashboardScreen() : Screen("screen_dash") {
  showPlaceholderTitle(*this, &AppLocalizations::navigation_drawer_label_dashboard);
}

}  // namespace mensalo

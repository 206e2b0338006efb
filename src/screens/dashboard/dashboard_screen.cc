#include "src/screens/dashboard/dashboard_screen.h"

#include "src/generated/i18n/app_localizations.h"
#include "src/provider/service_provider.h"
#include "src/screens/placeholder_title.h"
#include "src/services/authentication_service.h"
#include "src/services/calendar_service.h"

namespace mensalo {

DashboardScreen::DashboardScreen() : Screen("screen_dash") {
  showPlaceholderTitle(*this, &AppLocalizations::navigation_drawer_label_dashboard);
}

void DashboardScreen::onAttached(ServiceProvider& provider) {
  // The home shows today's meal: from its first build on, the calendar follows the signed-in
  // customer, and each home screen loads the current week afresh.
  CalendarService* calendar = provider.calendarService;
  AuthenticationService* auth = provider.authenticationService;
  if (calendar == nullptr || auth == nullptr) return;
  calendar->init();
  if (auth->currentUser) unawaited(calendar->loadWeek(auth->currentUser, std::nullopt, true));
}

}  // namespace mensalo

#include "src/screens/calendar/calendar_screen.h"

#include "src/generated/i18n/app_localizations.h"
#include "src/screens/placeholder_title.h"

namespace mensalo {

CalendarScreen::CalendarScreen() : Screen("screen_calendar") {
  showPlaceholderTitle(*this, &AppLocalizations::navigation_drawer_label_calendar);
}

}  // namespace mensalo

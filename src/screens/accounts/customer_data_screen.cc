/*
 * Names the page and gives it the navigation drawer's customer data label, passed as a member
 * pointer.
 */
#include "src/screens/accounts/customer_data_screen.h"

#include "src/generated/i18n/app_localizations.h"
#include "src/screens/placeholder_title.h"

namespace mensalo {

CustomerDataScreen::CustomerDataScreen() : Screen("screen_customer_date") {
  showPlaceholderTitle(*this, &AppLocalizations::navigation_drawer_label_customer_data);
}

}  // namespace mensalo

/*
 * Stores the school's id for the client group page, which has its own screen name but shares the
 * title label with RegistrationScreen.
 */
#include "src/screens/accounts/registration_client_group_search_screen.h"

#include "src/generated/i18n/app_localizations.h"
#include "src/screens/placeholder_title.h"

namespace mensalo {

RegistrationClientGroupSearchScreen::RegistrationClientGroupSearchScreen(std::string schoolId)
    : Screen("screen_client_group_search"), schoolId(std::move(schoolId)) {
  showPlaceholderTitle(*this, &AppLocalizations::navigation_drawer_label_registration);
}

}  // namespace mensalo

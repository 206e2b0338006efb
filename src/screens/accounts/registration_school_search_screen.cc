/*
 * Names the school search page and titles it with the registration's school search tab label, not
 * a drawer label.
 */
#include "src/screens/accounts/registration_school_search_screen.h"

#include "src/generated/i18n/app_localizations.h"
#include "src/screens/placeholder_title.h"

namespace mensalo {

RegistrationSchoolSearchScreen::RegistrationSchoolSearchScreen()
    : Screen("screen_registration_school_search") {
  showPlaceholderTitle(*this, &AppLocalizations::screen_registration_tab_title_school_search);
}

}  // namespace mensalo

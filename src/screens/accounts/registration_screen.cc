/*
 * Names the registration page and titles it with the drawer label that the client group search
 * also uses.
 */
#include "src/screens/accounts/registration_screen.h"

#include "src/generated/i18n/app_localizations.h"
#include "src/screens/placeholder_title.h"

namespace mensalo {

RegistrationScreen::RegistrationScreen() : Screen("screen_registration") {
  showPlaceholderTitle(*this, &AppLocalizations::navigation_drawer_label_registration);
}

}  // namespace mensalo

/*
 * Titles the profiles page; name and title do not depend on loggedIn, which is only stored here.
 */
#include "src/screens/accounts/profiles_screen.h"

#include "src/generated/i18n/app_localizations.h"
#include "src/screens/placeholder_title.h"

namespace mensalo {

ProfilesScreen::ProfilesScreen(bool loggedIn) : Screen("screen_profiles"), loggedIn(loggedIn) {
  showPlaceholderTitle(*this, &AppLocalizations::navigation_drawer_label_profiles);
}

}  // namespace mensalo

/*
 * Keeps the profile's username for the page's lifetime; screen name and title are the same as
 * ProfilesScreen's.
 */
#include "src/screens/accounts/profiles_edit_screen.h"

#include "src/generated/i18n/app_localizations.h"
#include "src/screens/placeholder_title.h"

namespace mensalo {

ProfilesEditScreen::ProfilesEditScreen(std::string username)
    : Screen("screen_profiles"), username(std::move(username)) {
  showPlaceholderTitle(*this, &AppLocalizations::navigation_drawer_label_profiles);
}

}  // namespace mensalo

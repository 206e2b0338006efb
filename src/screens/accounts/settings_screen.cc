/*
 * Titles the settings page; signed in or not, name and title are equal, and only loggedIn differs.
 */
#include "src/screens/accounts/settings_screen.h"

#include "src/generated/i18n/app_localizations.h"
#include "src/screens/placeholder_title.h"

namespace mensalo {

SettingsScreen::SettingsScreen(bool loggedIn) : Screen("screen_settings"), loggedIn(loggedIn) {
  showPlaceholderTitle(*this, &AppLocalizations::navigation_drawer_label_settings);
}

}  // namespace mensalo

/*
 * Sets up the help page with its navigation label as a placeholder title.
 */
#include "src/screens/customer_information/help_screen.h"

#include "src/generated/i18n/app_localizations.h"
#include "src/screens/placeholder_title.h"

namespace mensalo {

HelpScreen::HelpScreen() : Screen("screen_help") {
  showPlaceholderTitle(*this, &AppLocalizations::navigation_drawer_label_help);
}

}  // namespace mensalo

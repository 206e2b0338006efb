/*
 * Names the language page and titles it with the language screen's own text, not a drawer label.
 */
#include "src/screens/accounts/setting_language_screen.h"

#include "src/generated/i18n/app_localizations.h"
#include "src/screens/placeholder_title.h"

namespace mensalo {

SettingLanguageScreen::SettingLanguageScreen() : Screen("screen_settings_language") {
  showPlaceholderTitle(*this, &AppLocalizations::screen_language_title);
}

}  // namespace mensalo

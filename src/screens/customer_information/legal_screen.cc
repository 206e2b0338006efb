#include "src/screens/customer_information/legal_screen.h"

#include "src/generated/i18n/app_localizations.h"
#include "src/screens/placeholder_title.h"

namespace mensalo {

LegalScreen::LegalScreen(std::optional<std::string> htmlTemplate, std::optional<std::string> title,
                         std::optional<std::string> emptyMessage)
    : Screen("screen_privacy"),
      htmlTemplate(std::move(htmlTemplate)),
      title(std::move(title)),
      emptyMessage(std::move(emptyMessage)) {
  showPlaceholderTitle(*this, [own = this->title](const AppLocalizations& catalogue) {
    return own ? *own : catalogue.navigation_drawer_label_privacy();
  });
}

}  // namespace mensalo

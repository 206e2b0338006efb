#include "src/screens/cart/cart_screen.h"

#include "src/generated/i18n/app_localizations.h"
#include "src/screens/placeholder_title.h"

namespace mensalo {

CartScreen::CartScreen() : Screen("screen_cart") {
  showPlaceholderTitle(*this, &AppLocalizations::screen_cart_title);
}

}  // namespace mensalo

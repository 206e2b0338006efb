/*
 * Sets up the invoice page with the invoicing navigation label as its placeholder title.
 */
#include "src/screens/customer_information/invoice_screen.h"

#include "src/generated/i18n/app_localizations.h"
#include "src/screens/placeholder_title.h"

namespace mensalo {

InvoiceScreen::InvoiceScreen() : Screen("screen_invoice") {
  showPlaceholderTitle(*this, &AppLocalizations::navigation_drawer_label_invoicing);
}

}  // namespace mensalo

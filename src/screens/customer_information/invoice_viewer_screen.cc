/*
 * Keeps its own copy of one invoice for the page and shows the invoicing label as placeholder
 * title.
 */
#include "src/screens/customer_information/invoice_viewer_screen.h"

#include "src/generated/i18n/app_localizations.h"
#include "src/screens/placeholder_title.h"

namespace mensalo {

InvoiceViewerScreen::InvoiceViewerScreen(Invoice invoice)
    : Screen("screen_invoice_viewer"), invoice(std::move(invoice)) {
  showPlaceholderTitle(*this, &AppLocalizations::navigation_drawer_label_invoicing);
}

}  // namespace mensalo

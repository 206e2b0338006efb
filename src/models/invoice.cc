/*
 * Turns JSON into an invoice through strict reads: a value of the wrong type throws TypeError, and
 * a missing key clears its field, except that type falls back to "credit".
 */
#include "src/models/invoice.h"

namespace mensalo {

Invoice Invoice::fromMap(const Json& map) {
  Invoice invoice;
  invoice.updateFromMap(map);
  return invoice;
}

void Invoice::updateFromMap(const Json& map) {
  AbstractModel::updateFromMap(map);
  MapReader r(map);
  type = r.text("type").value_or("credit");
  invoiceNumber = r.text("invoiceNumber");
  accountingDate = r.text("accountingDate");
  accountingFrom = r.wholeNumber("accountingFrom");
  accountingTo = r.wholeNumber("accountingTo");
  grossPrice = r.number("grossPrice");
  // The path is not kept; the read only rejects one that is no text.
  r.text("invoicePath");
}

}  // namespace mensalo

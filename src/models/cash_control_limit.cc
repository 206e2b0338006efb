/*
 * Reads one limit from a map; an update replaces both fields, using an empty label and 0 for
 * absent values.
 */
#include "src/models/cash_control_limit.h"

namespace mensalo {

CashControlLimit CashControlLimit::fromMap(const Json& map) {
  CashControlLimit limit;
  limit.updateFromMap(map);
  return limit;
}

void CashControlLimit::updateFromMap(const Json& map) {
  MapReader r(map);
  label = r.text("label").value_or("");
  amount = r.tolerantNumber("amount").value_or(0);
}

}  // namespace mensalo

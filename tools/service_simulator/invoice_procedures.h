#pragma once

#include <string>
#include <vector>

#include "mensalo/wamp/json.h"

namespace mensalo::simulator {

class ServiceSimulator;

// The customers' invoices (invoices.json): one a month for the past years, a credit note each
// summer and a payment reminder, listed by accounting date and each served as a small PDF of
// its own. A customer reaches only their own documents.
void registerInvoiceProcedures(ServiceSimulator& simulator);

// A one-page PDF showing the lines (the first as its heading), with a valid cross-reference
// table, so that any PDF reader opens it.
wamp::Bytes simplePdf(const std::vector<std::string>& lines);

}  // namespace mensalo::simulator

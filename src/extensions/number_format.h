#pragma once

#include <string>

namespace mensalo {

// The amount in the currency (ISO 4217 code such as "EUR") as the language writes money ("25,00 €"
// in German, with its no-break space); a plain number with the code for a language or currency
// the system does not know.
std::string formatCurrency(double amount, const std::string& currency,
                           const std::string& languageCode);

}  // namespace mensalo

#pragma once

#include <string>

namespace mensalo {

// Numbers as a language writes them (ICU locale data), for the figures the program shows. An
// unknown language falls back to the root locale's forms.

// The decimal pattern with grouping: "12.345,5" in German.
std::string formatDecimal(double value, const std::string& languageCode);
// The currency pattern with the symbol "€" and exactly `decimals` fraction digits.
std::string formatEuro(double value, int decimals, const std::string& languageCode);
// The percent pattern (the value times 100) with exactly one fraction digit: "3,4 %".
std::string formatPercent(double value, const std::string& languageCode);
// The short compact form: "1,2 Mio." in German.
std::string formatCompactNumber(double value, const std::string& languageCode);
// The short compact currency form with "€" and one fraction digit: "1,2 Mio. €".
std::string formatCompactEuro(double value, const std::string& languageCode);

}  // namespace mensalo

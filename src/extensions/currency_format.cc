/*
 * Formats a euro amount with ICU under a fixed German locale, whatever the process locale is, and
 * returns an empty string if ICU reports an error.
 */
#include "src/extensions/currency_format.h"

#include <unicode/numberformatter.h>

namespace mensalo {

std::string formatEuroGerman(double amount) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::CurrencyUnit euro(u"EUR", status);
  if (U_FAILURE(status)) return {};
  // Both calls share one status, so a single check after the chain covers formatting and
  // conversion.
  icu::UnicodeString text = icu::number::NumberFormatter::withLocale(icu::Locale("de", "DE"))
                                .unit(euro)
                                .precision(icu::number::Precision::fixedFraction(2))
                                .formatDouble(amount, status)
                                .toString(status);
  if (U_FAILURE(status)) return {};
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace mensalo

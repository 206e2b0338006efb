#include "src/extensions/number_format.h"

#include <unicode/numberformatter.h>

#include <cstdio>

namespace mensalo {

std::string formatCurrency(double amount, const std::string& currency,
                           const std::string& languageCode) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale(languageCode.empty() ? "en" : languageCode.c_str());
  icu::UnicodeString code = icu::UnicodeString::fromUTF8(currency);
  icu::CurrencyUnit unit(code.getTerminatedBuffer(), status);
  if (U_SUCCESS(status)) {
    icu::UnicodeString text = icu::number::NumberFormatter::withLocale(locale)
                                  .unit(unit)
                                  .formatDouble(amount, status)
                                  .toString(status);
    if (U_SUCCESS(status)) {
      std::string out;
      text.toUTF8String(out);
      return out;
    }
  }
  char plain[64];
  std::snprintf(plain, sizeof plain, "%.2f ", amount);
  return plain + currency;
}

}  // namespace mensalo

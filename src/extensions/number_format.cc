/*
 * Formats figures for display through ICU. Each public function names a form and describes its
 * settings; a per-thread cache builds the matching formatter on first use, and a shared routine
 * applies it and converts the result to UTF-8. The form name and the language together are the
 * cache key, so settings that differ need names that differ.
 */
#include "src/extensions/number_format.h"

#include <unicode/currunit.h>
#include <unicode/numberformatter.h>

#include <cmath>
#include <map>

namespace mensalo {

namespace {

namespace number = icu::number;

icu::Locale localeOf(const std::string& languageCode) {
  return icu::Locale(languageCode.empty() ? "en" : languageCode.c_str());
}

std::string render(const number::LocalizedNumberFormatter& formatter, double value) {
  // A negative zero would show as "-0".
  if (value == 0) value = 0;
  // ICU calls do nothing once the status holds an error, so one check after the chain is enough; a
  // failure gives an empty text.
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString text = formatter.formatDouble(value, status).toString(status);
  if (U_FAILURE(status)) return {};
  std::string out;
  text.toUTF8String(out);
  return out;
}

// A formatter is set up once per form and language and kept: the daily table formats hundreds
// of figures at a time (per thread; ICU formatters are not shared between threads).
template <typename Build>
const number::LocalizedNumberFormatter& cached(const std::string& form,
                                               const std::string& languageCode, Build build) {
  thread_local std::map<std::string, number::LocalizedNumberFormatter> formatters;
  // The line break keeps form and language apart, so two different pairs cannot run together into
  // one key.
  const std::string key = form + '\n' + languageCode;
  auto found = formatters.find(key);
  if (found == formatters.end()) {
    // The build step runs only for a new key; on a hit its settings are ignored.
    found =
        formatters.emplace(key, build(number::NumberFormatter::withLocale(localeOf(languageCode))))
            .first;
  }
  // Map entries do not move when others are added, so the reference stays good while the thread
  // lives.
  return found->second;
}

icu::CurrencyUnit euro() {
  UErrorCode status = U_ZERO_ERROR;
  static const char16_t kEur[] = u"EUR";
  return icu::CurrencyUnit(kEur, status);
}

}  // namespace

std::string formatDecimal(double value, const std::string& languageCode) {
  return render(cached("decimal", languageCode,
                       [](auto f) { return f.precision(number::Precision::maxFraction(3)); }),
                value);
}

std::string formatEuro(double value, int decimals, const std::string& languageCode) {
  // The number of decimals is part of the form name; otherwise the first caller's precision would
  // serve all later ones.
  return render(
      cached("euro" + std::to_string(decimals), languageCode,
             [decimals](auto f) {
               return f.unit(euro()).precision(number::Precision::fixedFraction(decimals));
             }),
      value);
}

std::string formatPercent(double value, const std::string& languageCode) {
  return render(cached("percent", languageCode,
                       [](auto f) {
                         // The percent unit only adds the sign, so the scale multiplies by 100:
                         // 0.034 is shown as 3.4 percent.
                         return f.unit(icu::NoUnit::percent())
                             .scale(number::Scale::powerOfTen(2))
                             .precision(number::Precision::fixedFraction(1));
                       }),
                value);
}

std::string formatCompactNumber(double value, const std::string& languageCode) {
  // Without a set precision ICU rounds compact numbers itself: 1234567 keeps one decimal (1.2
  // million), 12345678 none (12 million).
  return render(cached("compact", languageCode,
                       [](auto f) { return f.notation(number::Notation::compactShort()); }),
                value);
}

std::string formatCompactEuro(double value, const std::string& languageCode) {
  return render(cached("compactEuro", languageCode,
                       [](auto f) {
                         // The fixed digit overrides that rounding, so 12345678 shows as 12.3
                         // million.
                         return f.notation(number::Notation::compactShort())
                             .unit(euro())
                             .precision(number::Precision::fixedFraction(1));
                       }),
                value);
}

}  // namespace mensalo

/*
 * Writes a calendar date in a given language by letting ICU choose the pattern for a skeleton.
 * Generator and formatter are built anew on each call, and any ICU failure while building them
 * yields an empty string.
 */
#include "src/extensions/date_pattern_format.h"

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <chrono>
#include <memory>

namespace mensalo {

std::string formatDateSkeleton(const date::year_month_day& day, const std::string& skeleton,
                               const std::string& languageCode) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale(languageCode.c_str());
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  if (U_FAILURE(status)) return {};
  // The skeleton only names the wanted fields; the generator supplies their order and punctuation
  // for the locale.
  icu::UnicodeString pattern =
      generator->getBestPattern(icu::UnicodeString::fromUTF8(skeleton), status);
  if (U_FAILURE(status)) return {};
  icu::SimpleDateFormat format(pattern, locale, status);
  if (U_FAILURE(status)) return {};
  // The date stands for itself, not for an instant: written in UTC at noon it keeps its day.
  format.adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
  auto days = date::sys_days(day).time_since_epoch();
  // The sum is midnight UTC plus 43,200,000 ms, so 2 January 1970 becomes 86,400,000 + 43,200,000
  // = 129,600,000.
  UDate noon = static_cast<UDate>(
      std::chrono::duration_cast<std::chrono::milliseconds>(days).count() + 12 * 3600 * 1000LL);
  icu::UnicodeString text;
  format.format(noon, text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace mensalo

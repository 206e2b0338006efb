#include "src/extensions/date_format.h"

#include <date/tz.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

namespace mensalo {

std::string formatDateSkeleton(std::int64_t ms, const date::time_zone* zone,
                               const std::string& skeleton, const std::string& languageCode) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale(languageCode.empty() ? "en" : languageCode.c_str());
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  if (U_FAILURE(status)) return {};
  icu::UnicodeString pattern =
      generator->getBestPattern(icu::UnicodeString::fromUTF8(skeleton), status);
  if (U_FAILURE(status)) return {};
  icu::SimpleDateFormat format(pattern, locale, status);
  if (U_FAILURE(status)) return {};
  const std::string zoneName = zone != nullptr ? std::string(zone->name()) : "UTC";
  format.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneName)));
  icu::UnicodeString text;
  format.format(static_cast<UDate>(ms), text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

std::string formatDateSkeleton(const date::year_month_day& day, const std::string& skeleton,
                               const std::string& languageCode) {
  // Noon in UTC stays on its day.
  const auto noon = date::sys_days(day) + std::chrono::hours(12);
  const std::int64_t ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(noon.time_since_epoch()).count();
  return formatDateSkeleton(ms, nullptr, skeleton, languageCode);
}

}  // namespace mensalo

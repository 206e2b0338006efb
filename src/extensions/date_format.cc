#include "src/extensions/date_format.h"

#include <date/tz.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <map>
#include <memory>

namespace mensalo {

namespace {

// Building a pattern generator costs about a millisecond: a formatter is made once per
// language, skeleton and zone (per thread; ICU formatters are not shared between threads).
const icu::SimpleDateFormat* formatterFor(const date::time_zone* zone, const std::string& skeleton,
                                          const std::string& languageCode) {
  const std::string zoneName = zone != nullptr ? std::string(zone->name()) : "UTC";
  const std::string key = languageCode + '\n' + skeleton + '\n' + zoneName;
  thread_local std::map<std::string, std::unique_ptr<icu::SimpleDateFormat>> formatters;
  auto found = formatters.find(key);
  if (found != formatters.end()) return found->second.get();
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale(languageCode.empty() ? "en" : languageCode.c_str());
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  if (U_FAILURE(status)) return nullptr;
  icu::UnicodeString pattern =
      generator->getBestPattern(icu::UnicodeString::fromUTF8(skeleton), status);
  if (U_FAILURE(status)) return nullptr;
  auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
  if (U_FAILURE(status)) return nullptr;
  format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneName)));
  return formatters.emplace(key, std::move(format)).first->second.get();
}

}  // namespace

std::string formatDateSkeleton(std::int64_t ms, const date::time_zone* zone,
                               const std::string& skeleton, const std::string& languageCode) {
  const icu::SimpleDateFormat* format = formatterFor(zone, skeleton, languageCode);
  if (format == nullptr) return {};
  icu::UnicodeString text;
  format->format(static_cast<UDate>(ms), text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

std::string formatDaySkeleton(const date::year_month_day& day, const std::string& skeleton,
                              const std::string& languageCode) {
  // Midnight UTC of the day, read in UTC, shows that very day.
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(date::sys_days(day).time_since_epoch())
          .count();
  return formatDateSkeleton(ms, nullptr, skeleton, languageCode);
}

std::string formatDateSkeleton(const date::year_month_day& day, const std::string& skeleton,
                               const std::string& languageCode) {
  return formatDaySkeleton(day, skeleton, languageCode);
}

}  // namespace mensalo

#include "src/extensions/date_format.h"

#include <date/tz.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cmath>
#include <map>
#include <memory>

#include "src/extensions/text.h"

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

std::optional<date::year_month_day> parseShortDate(const std::string& text,
                                                   const std::string& languageCode) {
  const std::string typed = trimmed(text);
  if (typed.empty()) return std::nullopt;
  // The language's numeric form ("d.M.y" in German): one or two digits for day and month, two
  // or four for the year.
  const icu::SimpleDateFormat* shared = formatterFor(nullptr, "yMd", languageCode);
  if (shared == nullptr) return std::nullopt;
  std::unique_ptr<icu::SimpleDateFormat> format(shared->clone());
  // Strict: the 31st of February is no day, and the form's separators must be there.
  format->setLenient(false);
  const icu::UnicodeString input = icu::UnicodeString::fromUTF8(typed);
  icu::ParsePosition position(0);
  const UDate when = format->parse(input, position);
  if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
  const auto ms = std::chrono::milliseconds(static_cast<std::int64_t>(std::floor(when)));
  const date::year_month_day day(
      date::floor<date::days>(date::sys_time<std::chrono::milliseconds>(ms)));
  if (!day.ok()) return std::nullopt;
  return day;
}

}  // namespace mensalo

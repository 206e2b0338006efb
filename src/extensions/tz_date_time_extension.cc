#include "src/extensions/tz_date_time_extension.h"

#include <date/tz.h>

#include <algorithm>

namespace mensalo {

TZDateTime TZDateTime::fromMillisecondsSinceEpoch(std::int64_t ms, const date::time_zone* zone) {
  // Times come from the backend's records: far out of range they would overflow the microsecond
  // count and the calendar arithmetic.
  constexpr std::int64_t kFirst = -62135596800000;  // 0001-01-01T00:00:00Z
  constexpr std::int64_t kLast = 253402300799999;   // 9999-12-31T23:59:59.999Z
  ms = std::clamp(ms, kFirst, kLast);
  return TZDateTime{std::chrono::sys_time<Duration>(std::chrono::milliseconds(ms)), zone};
}

std::int64_t TZDateTime::millisecondsSinceEpoch() const {
  return std::chrono::floor<std::chrono::milliseconds>(instant).time_since_epoch().count();
}

date::local_time<TZDateTime::Duration> TZDateTime::localTime() const {
  return zone->to_local(instant);
}

date::year_month_day TZDateTime::calendarDate() const {
  return date::year_month_day(date::floor<date::days>(localTime()));
}

bool TZDateTime::isUtc() const {
  return zone == utcZone();
}

const date::time_zone* berlinZone() {
  static const date::time_zone* zone = date::locate_zone("Europe/Berlin");
  return zone;
}

const date::time_zone* localZone() {
  static const date::time_zone* zone = []() -> const date::time_zone* {
    try {
      return date::current_zone();
    } catch (const std::exception&) {
      return date::locate_zone("Etc/UTC");
    }
  }();
  return zone;
}

const date::time_zone* utcZone() {
  // UTC date-times are told from local ones by their zone, so this is never the desktop's zone
  // object, even on a desktop that runs on UTC.
  static const date::time_zone* zone = []() -> const date::time_zone* {
    for (const char* name : {"UTC", "Etc/UTC", "Etc/Zulu", "Zulu", "Etc/UCT"}) {
      try {
        const date::time_zone* candidate = date::locate_zone(name);
        if (candidate != localZone()) return candidate;
      } catch (const std::exception&) {
      }
    }
    return date::locate_zone("UTC");
  }();
  return zone;
}

TZDateTime TZDateTimeExtension::startOfDay(const TZDateTime& dateTime) {
  auto day = date::local_days(dateTime.calendarDate());
  auto start = berlinZone()->to_sys(day, date::choose::earliest);
  return TZDateTime{std::chrono::time_point_cast<TZDateTime::Duration>(start), berlinZone()};
}

}  // namespace mensalo

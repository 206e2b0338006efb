#pragma once

#include <chrono>
#include <cstdint>

#include <date/date.h>

namespace date {
class time_zone;
}

namespace mensalo {

// One instant shown in one time zone: the program's zoned date-time.
struct TZDateTime {
  using Duration = std::chrono::microseconds;

  std::chrono::sys_time<Duration> instant{};
  // Never null.
  const date::time_zone* zone = nullptr;

  // A time before the year 1 or after 9999 (no real record's) is held at that end of the range.
  static TZDateTime fromMillisecondsSinceEpoch(std::int64_t ms, const date::time_zone* zone);
  std::int64_t millisecondsSinceEpoch() const;
  // The wall-clock reading in the own zone.
  date::local_time<Duration> localTime() const;
  // The calendar date the own zone shows.
  date::year_month_day calendarDate() const;
  bool isUtc() const;
  // The same instant in another zone.
  TZDateTime inZone(const date::time_zone* other) const { return TZDateTime{instant, other}; }

  friend bool operator==(const TZDateTime& a, const TZDateTime& b) {
    return a.instant == b.instant && a.zone == b.zone;
  }
};

// "Europe/Berlin", looked up once.
const date::time_zone* berlinZone();
const date::time_zone* utcZone();
// The desktop's zone; UTC when it cannot be determined.
const date::time_zone* localZone();

struct TZDateTimeExtension {
  // 00:00 in Berlin of the calendar date that the given date-time shows in its own zone.
  static TZDateTime startOfDay(const TZDateTime& dateTime);
};

}  // namespace mensalo

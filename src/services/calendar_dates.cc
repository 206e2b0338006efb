/*
 * Turns date-times into calendar dates, does the day and week arithmetic on those dates, and
 * converts the result back to the instant of 00:00 in Berlin. startOfBerlinDay is the common way
 * back, so a day of 23 or 25 hours needs no special case. Two readings of a date must be kept
 * apart: berlinDate converts to Berlin first, while addDays, monday and isoWeekNumber take the
 * date in the date-time's own zone.
 */
#include "src/services/calendar_dates.h"

#include <date/tz.h>

#include <cstdio>
#include <cstdlib>

#include "mensalo/async/scheduler.h"
#include "src/extensions/iso8601.h"

namespace mensalo {

namespace {

// The own zone decides where there is one: 23:30 on 5 January in UTC is the 5th here, but the 6th
// for berlinDate.
date::year_month_day ownDate(const TZDateTime& dateTime) {
  return dateTime.zone != nullptr ? dateTime.calendarDate() : CalendarDates::berlinDate(dateTime);
}

}  // namespace

TZDateTime CalendarDates::startOfBerlinDay(const date::year_month_day& day) {
  // `earliest` settles a local time that occurs twice or not at all; without a choice the
  // conversion would throw for such a time.
  auto start = berlinZone()->to_sys(date::local_days(day), date::choose::earliest);
  return TZDateTime{std::chrono::time_point_cast<TZDateTime::Duration>(start), berlinZone()};
}

TZDateTime CalendarDates::today() {
  auto now = TZDateTime::fromMillisecondsSinceEpoch(Scheduler::current().now(), berlinZone());
  return startOfBerlinDay(now.calendarDate());
}

date::year_month_day CalendarDates::berlinDate(const TZDateTime& dateTime) {
  return dateTime.inZone(berlinZone()).calendarDate();
}

TZDateTime CalendarDates::addDays(const TZDateTime& dateTime, int days) {
  return startOfBerlinDay(date::sys_days(ownDate(dateTime)) + date::days(days));
}

TZDateTime CalendarDates::monday(const TZDateTime& dateTime) {
  date::sys_days day(ownDate(dateTime));
  // Thursday 9 January 2025 has weekday 4, so 3 days go back to Monday the 6th; a Sunday has 7 and
  // goes back 6 days.
  unsigned isoWeekday = date::weekday(day).iso_encoding();  // Monday 1 ... Sunday 7
  return startOfBerlinDay(day - date::days(isoWeekday - 1));
}

std::string CalendarDates::wireText(const TZDateTime& dateTime) {
  using namespace std::chrono;
  // The offset is looked up for this very instant, so summer and winter time each get their own.
  auto info = berlinZone()->get_info(dateTime.instant);
  auto local = dateTime.instant + info.offset;
  auto day = date::floor<date::days>(local);
  date::year_month_day ymd(day);
  date::hh_mm_ss<microseconds> time(local - day);
  long micros = static_cast<long>(time.subseconds().count());
  long offsetMinutes = static_cast<long>(duration_cast<minutes>(info.offset).count());
  char buffer[64];
  int n = std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02ld:%02ld:%02ld.%03ld",
                        static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                        static_cast<unsigned>(ymd.day()), static_cast<long>(time.hours().count()),
                        static_cast<long>(time.minutes().count()),
                        static_cast<long>(time.seconds().count()), micros / 1000);
  // 123456 microseconds give ".123" above and "456" here; 123000 end after ".123".
  if (micros % 1000 != 0) {
    n += std::snprintf(buffer + n, sizeof buffer - n, "%03ld", micros % 1000);
  }
  // The sign is written separately and the digits come from the absolute value: 60 minutes give
  // "+0100", and -90 would give "-0130" without stray minus signs.
  n += std::snprintf(buffer + n, sizeof buffer - n, "%c%02ld%02ld", offsetMinutes < 0 ? '-' : '+',
                     std::labs(offsetMinutes) / 60, std::labs(offsetMinutes) % 60);
  return std::string(buffer, static_cast<std::size_t>(n));
}

std::optional<TZDateTime> CalendarDates::parseDeliveryDate(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  auto parsed = tryParseIso8601(*text, berlinZone());
  if (!parsed) return std::nullopt;
  // The time of day is dropped after the conversion to Berlin: "2025-01-05T23:30:00Z" is 00:30
  // there, so the result is 00:00 on 6 January.
  return startOfBerlinDay(berlinDate(*parsed));
}

bool CalendarDates::isSameDay(const TZDateTime& a, const TZDateTime& b) {
  return berlinDate(a) == berlinDate(b);
}

int CalendarDates::isoWeekNumber(const TZDateTime& dateTime) {
  date::sys_days day(ownDate(dateTime));
  auto thursdayOf = [](date::sys_days d) {
    unsigned isoWeekday = date::weekday(d).iso_encoding();
    return d + date::days(4 - static_cast<int>(isoWeekday));
  };
  // A week belongs to the year of its Thursday, and 4 January lies in week 1 of its year. Monday
  // 30 December 2024 has its Thursday on 2 January 2025, which is also the first Thursday of 2025,
  // so the week number is 1.
  date::sys_days thursday = thursdayOf(day);
  date::year weekYear = date::year_month_day(thursday).year();
  date::sys_days firstThursday = thursdayOf(date::sys_days(weekYear / date::January / 4));
  return 1 + static_cast<int>((thursday - firstThursday).count() / 7);
}

}  // namespace mensalo

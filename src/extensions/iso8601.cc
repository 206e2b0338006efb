/*
 * Turns ISO 8601 text into an instant with a zone, and such a date-time back into text. Reading
 * matches one pattern, checks the ranges of the parts, adds them up to a wall-clock time and then
 * converts that by the text's own offset or by a zone. Both writers share one routine that prints
 * the local reading, and differ in the microseconds and the offset they add.
 */
#include "src/extensions/iso8601.h"

#include <cstdio>
#include <cstdlib>
#include <regex>

#include <date/tz.h>

namespace mensalo {
namespace {

// Compiled once, on first use. Groups 1 to 3 hold the date, 4 to 6 the time, 7 the fraction, 8 the
// whole zone mark, 9 to 11 the offset's sign, hours and minutes. The year first grabs up to six
// digits and gives them back when the rest does not fit, so "20150402" ends as 2015, 04, 02.
const std::regex& isoPattern() {
  static const std::regex pattern(
      R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)",
      std::regex::ECMAScript | std::regex::optimize);
  return pattern;
}

int toInt(const std::ssub_match& m, int fallback = 0) {
  return m.matched ? std::atoi(m.str().c_str()) : fallback;
}

}  // namespace

std::optional<TZDateTime> tryParseIso8601(std::string_view text,
                                          const date::time_zone* zoneForLocal) {
  // Longer inputs cannot be dates; the bound also keeps the pattern match cheap.
  if (text.size() > 64) return std::nullopt;
  // The match results point into this string, so it has to outlive them.
  std::string input(text);
  std::smatch m;
  if (!std::regex_match(input, m, isoPattern())) return std::nullopt;

  int year = toInt(m[1]);
  // The pattern lets six-digit years through; this narrows them to four digits.
  if (year < -9999 || year > 9999) return std::nullopt;
  date::year_month_day ymd{date::year(year), date::month(static_cast<unsigned>(toInt(m[2]))),
                           date::day(static_cast<unsigned>(toInt(m[3])))};
  // Refuses days that the month lacks, such as 30 February.
  if (!ymd.ok()) return std::nullopt;
  int hour = toInt(m[4]);
  int minute = toInt(m[5]);
  int second = toInt(m[6]);
  if (hour > 24 || minute > 59 || second > 59) return std::nullopt;
  // Hour 24 is accepted only on the full hour and rolls over in the sum below: 2015-04-02T24:00
  // becomes 2015-04-03T00:00.
  if (hour == 24 && (minute != 0 || second != 0)) return std::nullopt;

  long micros = 0;
  if (m[7].matched) {
    // Brings the fraction to exactly six digits: "5" becomes 500000 microseconds, and "1234567" is
    // cut to 123456.
    std::string digits = m[7].str().substr(0, 6);
    digits.append(6 - digits.size(), '0');
    micros = std::atol(digits.c_str());
  }

  using namespace std::chrono;
  auto wall = date::local_days(ymd).time_since_epoch() + hours(hour) + minutes(minute) +
              seconds(second) + microseconds(micros);

  if (m[8].matched) {
    // Takes the wall-clock reading as UTC first; with "Z" that is already the result.
    auto instant = sys_time<microseconds>(duration_cast<microseconds>(wall));
    if (m[9].matched) {
      int offsetHours = toInt(m[10]);
      int offsetMinutes = toInt(m[11]);
      if (offsetMinutes > 59) return std::nullopt;
      auto offset = hours(offsetHours) + minutes(offsetMinutes);
      // A zone ahead of UTC reads later, so its offset is taken away: 10:00+02:00 is 08:00 UTC.
      // The offset itself is not kept.
      instant = m[9].str() == "-" ? instant + offset : instant - offset;
    }
    return TZDateTime{instant, utcZone()};
  }

  const date::time_zone* zone = zoneForLocal != nullptr ? zoneForLocal : localZone();
  auto local = date::local_time<microseconds>(duration_cast<microseconds>(wall));
  // A time that occurs twice when clocks go back means the first one; one skipped when they go
  // forward becomes the moment of the change. Without the choice, both cases would throw.
  auto instant = zone->to_sys(local, date::choose::earliest);
  return TZDateTime{instant, zone};
}

namespace {

std::string isoText(const TZDateTime& dateTime, bool microsWhenAny) {
  using namespace std::chrono;
  auto local = dateTime.localTime();
  // Rounds down even before 1970, so the time of day is never negative.
  auto day = date::floor<date::days>(local);
  date::year_month_day ymd(day);
  date::hh_mm_ss<microseconds> time(local - day);
  long micros = static_cast<long>(time.subseconds().count());

  int year = static_cast<int>(ymd.year());
  char buffer[64];
  int n;
  if (year >= 0 && year <= 9999) {
    n = std::snprintf(buffer, sizeof buffer, "%04d", year);
  } else {
    // Years outside 0 to 9999 get a sign and six digits, so that their length stays unambiguous.
    n = std::snprintf(buffer, sizeof buffer, "%c%06d", year < 0 ? '-' : '+', std::abs(year));
  }
  n += std::snprintf(buffer + n, sizeof buffer - n, "-%02u-%02uT%02ld:%02ld:%02ld.%03ld",
                     static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                     static_cast<long>(time.hours().count()),
                     static_cast<long>(time.minutes().count()),
                     static_cast<long>(time.seconds().count()), micros / 1000);
  // Continues the three digits already written: 123456 microseconds give ".123" and then "456".
  if (microsWhenAny && micros % 1000 != 0) {
    n += std::snprintf(buffer + n, sizeof buffer - n, "%03ld", micros % 1000);
  }
  std::string result(buffer, static_cast<std::size_t>(n));
  if (dateTime.isUtc()) result += 'Z';
  return result;
}

}  // namespace

std::string toIso8601String(const TZDateTime& dateTime) {
  return isoText(dateTime, false);
}

std::string toIso8601StringWithOffset(const TZDateTime& dateTime) {
  std::string text = isoText(dateTime, true);
  if (dateTime.isUtc()) return text;
  // The gap between the local and the UTC reading is the offset at this very instant, summer time
  // included.
  auto offset = std::chrono::duration_cast<std::chrono::minutes>(
                    dateTime.localTime().time_since_epoch() - dateTime.instant.time_since_epoch())
                    .count();
  char buffer[48];
  // The sign is written apart from the absolute value: -90 minutes become "-0130".
  std::snprintf(buffer, sizeof buffer, "%c%02ld%02ld", offset < 0 ? '-' : '+',
                static_cast<long>(std::abs(offset) / 60), static_cast<long>(std::abs(offset) % 60));
  return text + buffer;
}

}  // namespace mensalo

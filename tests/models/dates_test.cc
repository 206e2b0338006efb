/*
 * Checks the zoned date type and the text formats around it: start of day, milliseconds, typed
 * short dates, and ISO 8601 reading and writing. An instant carries its zone with it;
 * toIso8601String writes that zone's wall time, with a Z only for UTC. Converting to utcZone()
 * before writing therefore exposes the actual instant. Most expectations use Berlin, whose offset
 * is one hour in winter and two in summer.
 */
#include <date/tz.h>
#include <gtest/gtest.h>

#include "src/extensions/date_format.h"
#include "src/extensions/iso8601.h"
#include "src/extensions/tz_date_time_extension.h"

namespace mensalo {
namespace {

using std::chrono::hours;
using std::chrono::minutes;

// Turns a wall clock time in a zone into an instant. The to_sys call without a choice throws for a
// time that is skipped or occurs twice at a clock change, for example 02:30 in Berlin on 30 March
// 2025, so pass unambiguous times.
TZDateTime atWall(const date::time_zone* zone, date::year_month_day day, hours h, minutes m) {
  auto local = date::local_days(day) + h + m;
  return TZDateTime{std::chrono::time_point_cast<TZDateTime::Duration>(zone->to_sys(local)), zone};
}

TEST(TZDateTimeTest, StartOfDayOnDaylightSavingChangeKeepsTheBerlinDate) {
  using namespace date::literals;
  // 30 March 2025: clocks jump from 02:00 to 03:00 in Berlin.
  auto late = atWall(berlinZone(), 2025_y / 3 / 30, hours(23), minutes(30));
  // Going back 23 hours and 30 minutes of elapsed time would be wrong here: the day has only 23
  // hours, and the result would be 23:00 on 29 March. The start has to come from the calendar
  // date.
  auto start = TZDateTimeExtension::startOfDay(late);
  EXPECT_EQ(start.zone, berlinZone());
  EXPECT_EQ(toIso8601String(start), "2025-03-30T00:00:00.000");
  // Midnight was still winter time: 23:00 UTC on the day before.
  EXPECT_EQ(toIso8601String(start.inZone(utcZone())), "2025-03-29T23:00:00.000Z");
}

TEST(TZDateTimeTest, StartOfDayTakesTheCalendarDateOfTheOwnZone) {
  using namespace date::literals;
  // 20:00 in New York on 1 June is already 2 June in Berlin; the New York date counts.
  auto evening =
      atWall(date::locate_zone("America/New_York"), 2025_y / 6 / 1, hours(20), minutes(0));
  // The result stays in New York; converting to Berlin first would give 2 June.
  auto start = TZDateTimeExtension::startOfDay(evening);
  EXPECT_EQ(toIso8601String(start), "2025-06-01T00:00:00.000");
  EXPECT_EQ(start.calendarDate(), 2025_y / 6 / 1);
}

// The zone affects the text but not the count: 10:00 in Berlin in March is 09:00 UTC, and the 123
// milliseconds survive both ways.
TEST(TZDateTimeTest, MillisecondsRoundTrip) {
  auto t = TZDateTime::fromMillisecondsSinceEpoch(1772442000123, berlinZone());
  EXPECT_EQ(t.millisecondsSinceEpoch(), 1772442000123);
  EXPECT_EQ(toIso8601String(t), "2026-03-02T10:00:00.123");
  EXPECT_EQ(toIso8601String(t.inZone(utcZone())), "2026-03-02T09:00:00.123Z");
}

// Record times far out of range are held at the ends of the years 1 to 9999, where the calendar
// still works, instead of overflowing.
TEST(TZDateTimeTest, TimesBeyondTheCalendarAreHeldAtItsEnds) {
  using namespace date::literals;
  // The limits are set in UTC, but the date is read in Berlin. The last millisecond of 9999 in UTC
  // is already 00:59:59.999 on 1 January 10000 there, so the calendar must work slightly past year
  // 9999.
  struct Case {
    std::int64_t ms;
    std::int64_t held;
    date::year_month_day berlinDate;
  };
  // Besides the extremes, the rows test the edges: the upper limit itself is unchanged, and one
  // millisecond below the lower limit is raised to it.
  const Case cases[] = {
      {1772431772352000000, 253402300799999, 10000_y / 1 / 1},
      {INT64_MAX, 253402300799999, 10000_y / 1 / 1},
      {253402300799999, 253402300799999, 10000_y / 1 / 1},
      {INT64_MIN, -62135596800000, 1_y / 1 / 1},
      {-62135596800001, -62135596800000, 1_y / 1 / 1},
  };
  for (const Case& c : cases) {
    auto t = TZDateTime::fromMillisecondsSinceEpoch(c.ms, berlinZone());
    EXPECT_EQ(t.millisecondsSinceEpoch(), c.held) << c.ms;
    EXPECT_EQ(t.calendarDate(), c.berlinDate) << c.ms;
  }
}

struct IsoCase {
  const char* text;
  const char* written;  // nullptr: does not parse
};

// An empty day means that the text must be refused for that language.
struct TypedDateCase {
  const char* language;
  const char* text;
  std::optional<date::year_month_day> day;
};

// The language fixes the order of the parts: "2/1/2015" is 1 February in English, while "1/2/2015"
// is the same day in Spanish. "13/1/2015" is refused in English rather than reread with the day
// first. Outer spaces and the two-digit year 16, read as 2016, are accepted; trailing text,
// impossible dates and ISO form are not.
TEST(ShortDateTest, ReadsTheLanguagesShortFormOnly) {
  using namespace date::literals;
  const TypedDateCase cases[] = {
      {"de", "01.02.2015", 2015_y / 2 / 1}, {"de", " 1.2.2015 ", 2015_y / 2 / 1},
      {"de", "14.05.16", 2016_y / 5 / 14},  {"en", "2/1/2015", 2015_y / 2 / 1},
      {"fr", "01/02/2015", 2015_y / 2 / 1}, {"es", "1/2/2015", 2015_y / 2 / 1},
      {"uk", "01.02.2015", 2015_y / 2 / 1}, {"de", "31.02.2015", std::nullopt},
      {"de", "2015-02-01", std::nullopt},   {"de", "01.02.2015x", std::nullopt},
      {"de", "morgen", std::nullopt},       {"de", "", std::nullopt},
      {"en", "13/1/2015", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseShortDate(c.text, c.language), c.day) << c.language << " \"" << c.text << "\"";
  }
}

// Text without an offset stays in the given zone; text with one becomes UTC, so 10:05:07-0130
// turns into 11:35:07Z and 00:30+01 falls on the day before. Digits past milliseconds are cut, not
// rounded: .999999 gives .999. The hour 24:00 rolls over to the next day, but 25:00 is refused.
TEST(Iso8601Test, LenientReadingAndWriting) {
  const IsoCase cases[] = {
      {"2015-04-02", "2015-04-02T00:00:00.000"},
      {"20150402", "2015-04-02T00:00:00.000"},
      {"2015-04-02 10:05", "2015-04-02T10:05:00.000"},
      {"2015-04-02T10:05:07.5", "2015-04-02T10:05:07.500"},
      // Written with milliseconds, whatever was read.
      {"2015-04-02T10:05:07.123456", "2015-04-02T10:05:07.123"},
      {"2015-04-02T10:05:07.1234567", "2015-04-02T10:05:07.123"},
      {"2015-04-02T10:05:07.000999", "2015-04-02T10:05:07.000"},
      {"2015-04-02T10:05:07.999999Z", "2015-04-02T10:05:07.999Z"},
      {"2015-04-02T10:05:07Z", "2015-04-02T10:05:07.000Z"},
      {"2015-04-02T10:05:07+02:00", "2015-04-02T08:05:07.000Z"},
      {"2015-04-02T10:05:07-0130", "2015-04-02T11:35:07.000Z"},
      {"2015-04-02T00:30:00+01", "2015-04-01T23:30:00.000Z"},
      {"2015-04-02T24:00", "2015-04-03T00:00:00.000"},
      {"", nullptr},
      {"no date", nullptr},
      {"2015-13-01", nullptr},
      {"2015-02-30", nullptr},
      {"2015-04-02T25:00", nullptr},
      {"2015-04-02T10:61", nullptr},
      {"2015-04-02T", nullptr},
      {"2015-04-02 extra", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = tryParseIso8601(c.text, berlinZone());
    if (c.written == nullptr) {
      EXPECT_FALSE(parsed.has_value());
    } else {
      // The assertion leaves the test before an empty result could be dereferenced.
      ASSERT_TRUE(parsed.has_value());
      EXPECT_EQ(toIso8601String(*parsed), c.written);
    }
  }
}

// The records' text has milliseconds; the zoned wire form keeps microseconds where there are any.
TEST(Iso8601Test, RecordsWriteMillisecondsTheWireFormKeepsMicroseconds) {
  // Parsing keeps all six digits; it is the writer that shortens them. The wire form also adds the
  // offset without a colon.
  auto parsed = tryParseIso8601("2026-03-02T10:00:00.123456", berlinZone());
  ASSERT_TRUE(parsed);
  EXPECT_EQ(toIso8601String(*parsed), "2026-03-02T10:00:00.123");
  EXPECT_EQ(toIso8601StringWithOffset(*parsed), "2026-03-02T10:00:00.123456+0100");
  // With no microseconds beyond the milliseconds, the wire form has three digits and keeps the
  // leading zero of 045.
  auto whole = tryParseIso8601("2026-03-02T10:00:00.045", berlinZone());
  ASSERT_TRUE(whole);
  EXPECT_EQ(toIso8601StringWithOffset(*whole), "2026-03-02T10:00:00.045+0100");
}

TEST(Iso8601Test, LocalTextIsWallTimeOfTheGivenZone) {
  // In July Berlin is two hours ahead, so 12:00 there is 10:00 UTC. The parsed value keeps its
  // zone until it is converted.
  auto parsed = tryParseIso8601("2025-07-01T12:00", berlinZone());
  ASSERT_TRUE(parsed);
  EXPECT_FALSE(parsed->isUtc());
  EXPECT_EQ(toIso8601String(parsed->inZone(utcZone())), "2025-07-01T10:00:00.000Z");
}

}  // namespace
}  // namespace mensalo

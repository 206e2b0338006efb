/*
 * Checks how calendar days are written, read, grouped into weeks and compared, always by the
 * Berlin calendar. The cases lie where plain arithmetic on instants goes wrong: clock changes,
 * turns of the year and the hours when UTC is still on the previous day. Expected values are
 * mostly wire texts, so a wrong offset fails as well as a wrong date.
 */
#include <gtest/gtest.h>

#include "mensalo/async/virtual_clock.h"
#include "src/services/calendar_dates.h"
#include "src/services/calendar_service.h"
#include "tests/services/calendar/calendar_fixture.h"

namespace mensalo {
namespace {

using testing::berlinDay;
using testing::wire;

// Builds the time in the UTC zone so that the code under test has to convert it to Berlin itself.
TZDateTime utcMs(std::int64_t ms) {
  return TZDateTime::fromMillisecondsSinceEpoch(ms, utcZone());
}

TEST(CalendarDates, WireTextCarriesTheBerlinOffsetOfTheDay) {
  struct Case {
    TZDateTime dateTime;
    const char* expected;
  };
  // Winter and summer dates stand side by side because a fixed offset would pass only one kind.
  // The UTC value is 23:00 on 1 March, which is midnight on 2 March in Berlin.
  const std::vector<Case> cases = {
      {berlinDay(2025, 1, 6), "2025-01-06T00:00:00.000+0100"},
      {berlinDay(2025, 7, 7), "2025-07-07T00:00:00.000+0200"},
      // Around the change to summer time (Sunday 2026-03-29) and back (Sunday 2026-10-25).
      {berlinDay(2026, 3, 23), "2026-03-23T00:00:00.000+0100"},
      {berlinDay(2026, 3, 30), "2026-03-30T00:00:00.000+0200"},
      {berlinDay(2026, 10, 19), "2026-10-19T00:00:00.000+0200"},
      {berlinDay(2026, 10, 26), "2026-10-26T00:00:00.000+0100"},
      // A UTC instant is written as Berlin reads it.
      {utcMs(1772406000000), "2026-03-02T00:00:00.000+0100"},
      // Microseconds follow the milliseconds only when there are any.
      {TZDateTime{berlinDay(2026, 3, 2).instant + std::chrono::microseconds(123456), berlinZone()},
       "2026-03-02T00:00:00.123456+0100"},
      {TZDateTime{berlinDay(2026, 3, 2).instant + std::chrono::microseconds(45000), berlinZone()},
       "2026-03-02T00:00:00.045+0100"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(wire(c.dateTime), c.expected);
}

// Adding 168 hours is not the same as adding a week. From Monday 2026-03-23 it leads to 01:00 on
// 30 March, and from Monday 2026-10-19 to 23:00 on Sunday 25 October.
TEST(CalendarDates, MondaysAreCalendarDatesAcrossClockChanges) {
  struct Case {
    TZDateTime date;
    const char* monday;
    const char* next;
    const char* last;
  };
  const std::vector<Case> cases = {
      // A Sunday noon in the week that ends with the change to summer time.
      {TZDateTime{berlinDay(2026, 3, 29).instant + std::chrono::hours(11), berlinZone()},
       "2026-03-23T00:00:00.000+0100", "2026-03-30T00:00:00.000+0200",
       "2026-03-16T00:00:00.000+0100"},
      {berlinDay(2026, 3, 30), "2026-03-30T00:00:00.000+0200", "2026-04-06T00:00:00.000+0200",
       "2026-03-23T00:00:00.000+0100"},
      {berlinDay(2026, 10, 26), "2026-10-26T00:00:00.000+0100", "2026-11-02T00:00:00.000+0100",
       "2026-10-19T00:00:00.000+0200"},
      // Year boundary: Thursday 2026-01-01 belongs to the week of Monday 2025-12-29.
      {berlinDay(2026, 1, 1), "2025-12-29T00:00:00.000+0100", "2026-01-05T00:00:00.000+0100",
       "2025-12-22T00:00:00.000+0100"},
  };
  for (const auto& c : cases) {
    // A Monday is its own Monday, while the next and the last one are always a full calendar week
    // away.
    EXPECT_EQ(wire(CalendarService::getMonday(c.date)), c.monday);
    EXPECT_EQ(wire(CalendarService::getNextMonday(c.date)), c.next);
    EXPECT_EQ(wire(CalendarService::getLastMonday(c.date)), c.last);
  }
}

// A text without an offset is read as Berlin time; one with an offset is converted first and then
// cut to the start of the day. Missing, empty and unreadable texts give no date.
TEST(CalendarDates, DeliveryDatesAreReadInBerlinAndTruncated) {
  struct Case {
    std::optional<std::string> text;
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"2026-03-02", "2026-03-02T00:00:00.000+0100"},
      {"2026-03-02T00:00:00.000+0100", "2026-03-02T00:00:00.000+0100"},
      {"2026-03-02T13:45:00", "2026-03-02T00:00:00.000+0100"},
      // 23:30 UTC is already the next day in Berlin.
      {"2026-03-02T23:30:00Z", "2026-03-03T00:00:00.000+0100"},
      {"2026-06-01T00:00:00.000+0200", "2026-06-01T00:00:00.000+0200"},
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"Montag", std::nullopt},
  };
  for (const auto& c : cases) {
    auto parsed = CalendarService::parseDeliveryDate(c.text);
    EXPECT_EQ(parsed ? std::optional<std::string>(wire(*parsed)) : std::nullopt, c.expected)
        << c.text.value_or("(none)");
  }
  // The two instants are one second apart, 23:59:59 and 00:00:00 in Berlin. In UTC both still fall
  // on 2 March, so a comparison there would miss the change of day.
  EXPECT_TRUE(CalendarService::isSameDay(berlinDay(2026, 3, 2), utcMs(1772492399000)));
  EXPECT_FALSE(CalendarService::isSameDay(berlinDay(2026, 3, 2), utcMs(1772492400000)));
}

// The Thursday of a week decides its year. Sunday 2021-01-03 belongs to Thursday 2020-12-31 and so
// to week 53, while Monday 2024-12-30 belongs to Thursday 2025-01-02 and so to week 1.
TEST(CalendarDates, IsoWeekNumbers) {
  struct Case {
    TZDateTime date;
    int week;
  };
  const std::vector<Case> cases = {
      {berlinDay(2024, 12, 30), 1},  {berlinDay(2020, 12, 28), 53}, {berlinDay(2025, 12, 29), 1},
      {berlinDay(2021, 1, 3), 53},   {berlinDay(2021, 1, 4), 1},    {berlinDay(2026, 3, 2), 10},
      {berlinDay(2026, 12, 28), 53}, {berlinDay(2027, 1, 4), 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CalendarService::isoWeekNumber(c.date), c.week) << wire(c.date);
}

// The clock is not passed on: `today` reads the virtual clock while the object exists, so it has
// to stay alive until the check.
TEST(CalendarDates, TodayFollowsTheBerlinDateOfTheClock) {
  // 23:30 UTC on a Sunday is Monday in Berlin.
  VirtualClock clock(1772407800000);
  EXPECT_EQ(wire(CalendarDates::today()), "2026-03-02T00:00:00.000+0100");
}

}  // namespace
}  // namespace mensalo

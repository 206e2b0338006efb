#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "src/extensions/tz_date_time_extension.h"

namespace mensalo {

// The business calendar of the meal plan: days are 00:00 of a Europe/Berlin calendar date, weeks
// run from Monday to Sunday, and day arithmetic works on calendar dates, so a change of the clocks
// never moves a day.
struct CalendarDates {
  // 00:00 in Berlin of the calendar date.
  static TZDateTime startOfBerlinDay(const date::year_month_day& date);
  // 00:00 in Berlin of the date the scheduler's clock shows there now.
  static TZDateTime today();
  // The Berlin calendar date of the instant.
  static date::year_month_day berlinDate(const TZDateTime& dateTime);
  // 00:00 of the calendar date `days` after (or before) the date-time's own date.
  static TZDateTime addDays(const TZDateTime& dateTime, int days);
  // 00:00 of the Monday of the week that holds the date-time's own calendar date.
  static TZDateTime monday(const TZDateTime& dateTime);

  // The Berlin reading as the backend writes it: "2025-01-06T00:00:00.000+0100", microseconds
  // after the milliseconds only when they are not zero.
  static std::string wireText(const TZDateTime& dateTime);
  // A delivery date text (ISO 8601 date or date-time, read in Berlin) as 00:00 of its Berlin
  // date; nothing for an absent, empty or unreadable text.
  static std::optional<TZDateTime> parseDeliveryDate(const std::optional<std::string>& text);
  // Whether both instants fall on one Berlin calendar date.
  static bool isSameDay(const TZDateTime& a, const TZDateTime& b);
  // ISO 8601 week number of the date-time's own calendar date (weeks of the Thursday's year).
  static int isoWeekNumber(const TZDateTime& dateTime);
};

}  // namespace mensalo

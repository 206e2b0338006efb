#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "src/extensions/tz_date_time_extension.h"

namespace mensalo {

// Reads an ISO 8601 date or date-time leniently ("2015-04-02", "20150402", "2015-04-02 10:00",
// "2015-04-02T10:00:00.123456+02:00"). A text with "Z" or an offset gives a UTC date-time; any
// other is a wall-clock time in zoneForLocal (the desktop's zone unless given). Nothing when the
// text is no such date.
std::optional<TZDateTime> tryParseIso8601(std::string_view text,
                                          const date::time_zone* zoneForLocal = nullptr);

// "2015-04-02T00:00:00.000": always milliseconds (finer parts are cut off), and "Z" for a UTC
// date-time; the wall-clock reading of the date-time's own zone otherwise.
std::string toIso8601String(const TZDateTime& dateTime);
// The zoned wire form: as toIso8601String, but with the microseconds after the milliseconds when
// there are any, and the zone's offset as "+0100" (hours and minutes, no colon) after a
// date-time outside UTC: "2025-01-06T00:00:00.000+0100".
std::string toIso8601StringWithOffset(const TZDateTime& dateTime);

}  // namespace mensalo

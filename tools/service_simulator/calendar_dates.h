#pragma once

#include <date/tz.h>

#include <cstdint>
#include <optional>
#include <string>

#include "mensalo/wamp/json.h"

namespace mensalo::simulator {

using Day = date::sys_days;

const date::time_zone* berlin();
// 00:00 in Berlin as the backend writes it: "2026-03-02T00:00:00.000+0100".
std::string wireText(Day day);
// 00:00 in Berlin in milliseconds since the epoch.
std::int64_t epochMs(Day day);
// "20260302".
std::string compact(Day day);
// The Berlin date a date or date-time text starts with ("2026-03-02...").
std::optional<Day> dayOf(const std::string& text);
Day mondayOf(Day day);
// The letter or number printed after a dish text for an allergen or additive.
std::string markOf(const std::string& name);
// Names as the backend's records of allergens and additives.
Json namedList(const Json& names);
std::string joined(const Json& names, const char* separator);

}  // namespace mensalo::simulator

#pragma once

#include <date/date.h>

#include <cstdint>
#include <string>

namespace date {
class time_zone;
}

namespace mensalo {

// The instant (milliseconds since the epoch) as the zone reads it, in the best pattern of the
// language for the date skeleton ("yMMMMd": year, full month name, day). English patterns for a
// language the system does not know.
std::string formatDateSkeleton(std::int64_t ms, const date::time_zone* zone,
                               const std::string& skeleton, const std::string& languageCode);
// A calendar day, not an instant: the same day in every zone.
std::string formatDateSkeleton(const date::year_month_day& day, const std::string& skeleton,
                               const std::string& languageCode);

// A calendar date, whatever the zone, for the date skeleton in the language.
std::string formatDaySkeleton(const date::year_month_day& day, const std::string& skeleton,
                              const std::string& languageCode);

}  // namespace mensalo

#pragma once

#include <date/date.h>

#include <cstdint>
#include <optional>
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

// A calendar day typed in the language's short date form ("01.02.2015" in German, "2/1/2015" in
// English); none unless the whole text is one existing day in that form.
std::optional<date::year_month_day> parseShortDate(const std::string& text,
                                                   const std::string& languageCode);

}  // namespace mensalo

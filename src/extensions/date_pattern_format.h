#pragma once

#include <string>

#include <date/date.h>

namespace mensalo {

// A calendar date as the language writes it for an ICU skeleton ("yMMMMd": "3. März 2025" in
// German, "March 3, 2025" in English); the skeleton itself picks the fields, the language the
// order and words.
std::string formatDateSkeleton(const date::year_month_day& day, const std::string& skeleton,
                               const std::string& languageCode);

}  // namespace mensalo

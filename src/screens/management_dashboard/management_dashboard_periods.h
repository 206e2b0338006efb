#pragma once

#include <date/date.h>

#include <string>
#include <vector>

namespace mensalo {

class AppLocalizations;

// The quick periods of the dashboard, in the order of their tabs.
enum class QuickPeriod { lastThirtyDays, today, week, month, year };

// A reporting period of local calendar dates, both ends included.
struct DateRange {
  date::year_month_day start;
  date::year_month_day end;
  bool operator==(const DateRange&) const = default;
};

// Today's date on the desktop's clock and in its time zone.
date::year_month_day localToday();

// The quick period around today, on calendar dates: the last 30 days end today, a week runs
// Monday to Sunday, a month and a year whole.
DateRange quickPeriodRange(QuickPeriod period, const date::year_month_day& today);

// "7. März 2024 – 13. März 2024": both ends in the long form.
std::string dateRangeLabel(const DateRange& range, const std::string& languageCode);
// The range, and " · without weekends" when the weekends are left out.
std::string periodLabel(const DateRange& range, bool ignoreWeekends, const AppLocalizations& texts);
// The range's texts from the longest to the shortest; the second only when both ends lie in one
// year.
std::vector<std::string> dateRangeLabelCandidates(const DateRange& range,
                                                  const std::string& languageCode);

}  // namespace mensalo

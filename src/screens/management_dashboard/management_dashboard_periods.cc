/*
 * Works out reporting periods on whole local calendar dates and turns them into text. Today's date
 * is read from the scheduler's clock and passed to quickPeriodRange as an argument, so a period
 * depends on its inputs alone. The labels build on one another: periodLabel extends
 * dateRangeLabel, which is also the first of the candidates.
 */
#include "src/screens/management_dashboard/management_dashboard_periods.h"

#include "mensalo/async/scheduler.h"
#include "src/extensions/date_format.h"
#include "src/extensions/tz_date_time_extension.h"
#include "src/generated/i18n/app_localizations.h"

namespace mensalo {

namespace {

constexpr const char* kRangeSeparator = " – ";

}  // namespace

date::year_month_day localToday() {
  return TZDateTime::fromMillisecondsSinceEpoch(Scheduler::current().now(), localZone())
      .calendarDate();
}

DateRange quickPeriodRange(QuickPeriod period, const date::year_month_day& today) {
  // Steps of single days need the serial sys_days form, which year_month_day does not offer.
  const date::sys_days day(today);
  switch (period) {
    case QuickPeriod::lastThirtyDays:
      // Both ends count, so 29 days back gives 30 days: 30 March 2024 starts on 1 March.
      return {date::year_month_day(day - date::days(29)), today};
    case QuickPeriod::today:
      return {today, today};
    case QuickPeriod::week: {
      // Days since Monday: ISO weekday 1 (Monday) to 7 (Sunday), less one.
      const auto sinceMonday = date::days(date::weekday(day).iso_encoding() - 1);
      // Wednesday 13 March 2024 has ISO weekday 3, so two days back gives Monday 11 March. The
      // week then ends on Sunday 17 March, which may lie after today.
      const date::sys_days monday = day - sinceMonday;
      return {date::year_month_day(monday), date::year_month_day(monday + date::days(6))};
    }
    case QuickPeriod::month:
      return {today.year() / today.month() / 1,
              date::year_month_day(today.year() / today.month() / date::last)};
    case QuickPeriod::year:
      return {today.year() / 1 / 1, today.year() / 12 / 31};
  }
  // Reached only by a value outside the enum, such as a tab number cast to it.
  return {today, today};
}

std::string dateRangeLabel(const DateRange& range, const std::string& languageCode) {
  return formatDaySkeleton(range.start, "yMMMd", languageCode) + kRangeSeparator +
         formatDaySkeleton(range.end, "yMMMd", languageCode);
}

std::string periodLabel(const DateRange& range, bool ignoreWeekends,
                        const AppLocalizations& texts) {
  std::string label = dateRangeLabel(range, texts.localeCode);
  if (ignoreWeekends) label += " · " + texts.screen_management_dashboard_without_weekends();
  return label;
}

std::vector<std::string> dateRangeLabelCandidates(const DateRange& range,
                                                  const std::string& languageCode) {
  std::vector<std::string> candidates = {dateRangeLabel(range, languageCode)};
  if (range.start.year() == range.end.year()) {
    candidates.push_back(formatDaySkeleton(range.start, "MMMd", languageCode) + kRangeSeparator +
                         formatDaySkeleton(range.end, "yMMMd", languageCode));
  }
  // Added for any range, so the list has three entries within one year and two across years.
  candidates.push_back(formatDaySkeleton(range.start, "Md", languageCode) + kRangeSeparator +
                       formatDaySkeleton(range.end, "yMd", languageCode));
  return candidates;
}

}  // namespace mensalo

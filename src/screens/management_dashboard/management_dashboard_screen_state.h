#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "src/models/management_dashboard_data.h"
#include "src/models/management_dashboard_progress.h"
#include "src/screens/management_dashboard/management_dashboard_periods.h"

namespace mensalo {

// The chart views, in the order of their tabs.
enum class ChartMetric { combined, portions, revenue, grossProfit };

// What the management dashboard shows and asks for.
struct ManagementDashboardScreenState {
  // The tab of the quick-period bar (the order of QuickPeriod).
  int quickPeriodTab = 0;
  DateRange selectedDateRange;
  ChartMetric chartMetric = ChartMetric::combined;
  bool ignoreWeekends = true;
  // The chosen cost centre's id, "all" for all of them.
  std::string costCenterId = "all";
  std::optional<ManagementDashboardData> data;
  // Counts the figures set, so parts rebuild only for new figures.
  std::uint64_t dataSerial = 0;
  // The newest progress of the current request.
  std::optional<ManagementDashboardProgress> progress;
  // Counts started loads; work of an older load is dropped.
  std::int64_t loadGeneration = 0;
  // A request runs and none of its figures have arrived.
  bool loading = false;
  // A reply has set the period for the current user.
  bool hasLoaded = false;
  // A running calculation was seen during the current request.
  bool calculationSeen = false;
  std::exception_ptr error;
  // The cost centres of the last reply.
  std::vector<ManagementCostCenter> costCenters;
};

inline constexpr const char* kAllCostCenters = "all";

}  // namespace mensalo

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "src/extensions/tz_date_time_extension.h"
#include "src/models/management_dashboard_progress.h"
#include "src/models/map_reader.h"

namespace mensalo {

// A point of the reporting chart.
struct ManagementDashboardPoint {
  TZDateTime date;
  std::optional<double> portions;
  std::optional<double> netRevenue;
  std::optional<double> profit;
  bool isEstimated = false;
};

// A row of the daily reporting table.
struct ManagementDashboardDay {
  TZDateTime date;
  std::optional<std::int64_t> portions;
  std::optional<double> netRevenue;
  std::optional<double> margin;
  std::optional<double> profitPerPortion;
  bool isToday = false;
  bool isEstimated = false;
};

struct ManagementCostCenter {
  std::string id;
  std::string name;
  std::optional<std::string> number;

  // "number - name" when there is a number, else the name.
  std::string label() const;
  bool operator==(const ManagementCostCenter&) const = default;
};

// One failed calculation of one cost centre and month.
struct ManagementDashboardFailure {
  std::string costCenterId;
  std::string month;
  std::string reason = "calculation_failed";
  std::string stage = "calculation";
  std::int64_t attempts = 0;
  std::optional<std::int64_t> errorNum;
  std::optional<TZDateTime> retryAt;

  static ManagementDashboardFailure fromMap(const Json& map);
  bool operator==(const ManagementDashboardFailure&) const = default;
};

// The reporting figures of a period, parsed strictly: a malformed reply throws FormatException
// (or TypeError) and builds nothing.
struct ManagementDashboardData {
  TZDateTime from;
  TZDateTime to;
  std::optional<std::int64_t> portions;
  std::optional<double> netRevenue;
  std::optional<double> margin;
  std::optional<double> profitPerPortion;
  std::optional<double> portionsTrend;
  std::optional<double> revenueTrend;
  std::optional<double> marginTrend;
  std::vector<ManagementDashboardPoint> points;
  std::vector<ManagementDashboardDay> days;
  std::vector<ManagementCostCenter> costCenters;
  bool stale = false;
  bool hasFailedPeriods = false;
  std::optional<TZDateTime> calculatedAt;
  bool revenueAvailable = true;
  bool provisionalRevenue = false;
  bool partial = false;
  std::vector<std::string> failedCostCenters;
  std::vector<ManagementDashboardFailure> failures;
  std::optional<ManagementDashboardProgress> progress;
  bool publishedRecipePrices = false;
  std::optional<std::int64_t> missingRecipePortions;
  std::optional<std::int64_t> missingPricePortions;
  std::optional<std::int64_t> unpricedPortions;
  bool isEstimated = false;
  std::int64_t estimatedCostPortions = 0;

  // Today is taken from the current scheduler's clock, in the desktop's zone.
  static ManagementDashboardData fromMap(const Json& map);
};

}  // namespace mensalo

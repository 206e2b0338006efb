#pragma once

#include <string>
#include <vector>

#include "src/screens/management_dashboard/metric_card.h"

namespace mensalo {

class AppLocalizations;
struct ManagementDashboardData;

// The three summary cards of the figures: portions, revenue, gross profit with its margin.
std::vector<MetricCardParams> summaryCards(const ManagementDashboardData& data,
                                           const std::string& periodLabel,
                                           const AppLocalizations& texts);

// The cards laid out: portions over the full width, the other two side by side from 620 px on.
class ManagementDashboardSummary : public Gtk::Box {
 public:
  static constexpr int kSideBySideFrom = 620;
  static constexpr int kGap = 15;

  ManagementDashboardSummary(const ManagementDashboardData& data, const std::string& periodLabel,
                             const AppLocalizations& texts, const Theme& theme);
};

}  // namespace mensalo

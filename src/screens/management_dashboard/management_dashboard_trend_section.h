#pragma once

#include <functional>
#include <string>
#include <vector>

#include "src/screens/management_dashboard/management_dashboard_parts.h"
#include "src/screens/management_dashboard/management_dashboard_screen_state.h"
#include "src/widgets/trend_chart_axis.h"

namespace Gtk {
class Label;
}

namespace mensalo {

class AppLocalizations;
class DashboardTabBar;
class TrendChart;

// Which parts a chart view shows.
struct TrendViewParts {
  bool euroChart = false;
  bool dividerAfterEuro = false;
  bool portionChart = false;
  bool sharedAxisNote = false;
  bool operator==(const TrendViewParts&) const = default;
};
TrendViewParts trendViewParts(ChartMetric metric);

// The series' colours: revenue primary, gross profit secondary, portions tertiary.
struct TrendColors {
  Color revenue;
  Color grossProfit;
  Color portions;
};
TrendColors trendColors(const ColorScheme& scheme);

// The euro chart's lines of a view: revenue and/or gross profit.
std::vector<ChartSeries> euroChartSeries(const ManagementDashboardData& data, ChartMetric metric,
                                         const TrendColors& colors, const AppLocalizations& texts);
ChartSeries portionSeries(const ManagementDashboardData& data, const TrendColors& colors,
                          const AppLocalizations& texts);
// The chosen cost centre (by its id when the reply does not list it, all of them for "all"),
// " · " and the period.
std::string scopeLabel(const ManagementDashboardScreenState& state, const std::string& periodLabel,
                       const AppLocalizations& texts);

// The trend card: heading, view tabs, scope, and the euro and portion charts of the view. The
// charts stay across updates, so a selection survives a reload that changes nothing.
class ManagementDashboardTrendSection : public DashboardCard {
 public:
  explicit ManagementDashboardTrendSection(std::function<void(ChartMetric)> onMetric);

  void update(const ManagementDashboardScreenState& state, const std::string& periodLabel,
              const AppLocalizations& texts);

  TrendChart& euroChart() { return *euroChart_; }
  TrendChart& portionChart() { return *portionChart_; }
  DashboardTabBar& tabs() { return *tabs_; }

 private:
  std::function<void(ChartMetric)> onMetric_;
  SectionHeading* heading_ = nullptr;
  DashboardTabBar* tabs_ = nullptr;
  Gtk::Label* scope_ = nullptr;
  Gtk::Widget* euroDivider_ = nullptr;
  TrendChart* euroChart_ = nullptr;
  Gtk::Widget* portionDivider_ = nullptr;
  TrendChart* portionChart_ = nullptr;
  Gtk::Label* note_ = nullptr;
};

}  // namespace mensalo

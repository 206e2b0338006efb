#pragma once

#include <optional>
#include <string>

#include "src/screens/management_dashboard/management_dashboard_parts.h"

namespace Gtk {
class Grid;
}

namespace mensalo {

// One summary figure of the dashboard.
struct MetricCardParams {
  // "portions", "revenue" or "gross_profit": the element keys are built from it.
  std::string id;
  char32_t icon = 0;
  std::string title;
  std::string subtitle;
  std::string value;
  std::optional<std::string> secondary;
  std::optional<std::string> explanation;
  // The change against the previous period (0.05 is +5 %).
  std::optional<double> trend;
  std::string trendCaption;
  // Filled with the primary colour.
  bool highlighted = false;
};

// How a trend badge reads: its arrow, its change in percent and its colours.
struct MetricTrendLook {
  bool positive = true;
  std::string change;
  Color color;
  Color captionColor;
};
MetricTrendLook metricTrendLook(double trend, bool highlighted, const ColorScheme& scheme,
                                const std::string& languageCode);

// A summary card: icon disc, title, period, value and the trend badge. A highlighted card lays
// its parts in one row from 320 px on.
class MetricCard : public DashboardCard {
 public:
  static constexpr int kWideFrom = 320;
  static constexpr int kTrendWidth = 126;
  static constexpr int kDisc = 42;
  static constexpr int kNoTrendHeight = 32;

  MetricCard(MetricCardParams params, const Theme& theme, const std::string& languageCode);

  const MetricCardParams& params() const { return params_; }

 private:
  void layOut(bool wide);

  MetricCardParams params_;
  Gtk::Widget* disc_ = nullptr;
  Gtk::Widget* texts_ = nullptr;
  Gtk::Widget* trend_ = nullptr;
  Gtk::Grid* grid_ = nullptr;
};

}  // namespace mensalo

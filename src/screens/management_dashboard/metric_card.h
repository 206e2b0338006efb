#pragma once

#include <optional>
#include <string>

#include "src/screens/management_dashboard/management_dashboard_parts.h"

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

// A card's trend badge: an arrow up (positive) or down, the change in percent, the caption and
// their colours; on a highlighted card it stands on a tint of its caption colour.
struct MetricTrend {
  bool positive = true;
  std::string change;
  std::string caption;
  Color color;
  Color captionColor;
  bool highlighted = false;
};
// The badge of a change against the previous period (0.05 is +5 %): positive from 0 on.
MetricTrend metricTrend(double trend, const std::string& caption, bool highlighted,
                        const ColorScheme& scheme, const std::string& languageCode);

class ResponsiveRow;

// A summary card: icon disc, title, period, value and the trend badge. A highlighted card lays
// its parts in one row from 320 px on, else its badge below them.
class MetricCard : public DashboardCard {
 public:
  static constexpr int kWideFrom = 320;
  static constexpr int kPadding = 16;
  static constexpr int kTrendWidth = 126;
  static constexpr int kDisc = 42;
  static constexpr int kNoTrendHeight = 32;

  MetricCard(MetricCardParams params, const Theme& theme, const std::string& languageCode);

  const MetricCardParams& params() const { return params_; }
  // A highlighted card's parts stand in one row.
  bool wide() const;

 private:
  MetricCardParams params_;
  ResponsiveRow* row_ = nullptr;
};

}  // namespace mensalo

/*
 * Builds the trend card once and refills it from the screen state on each update. The free
 * functions decide what a view consists of: which parts show, which series they hold, in which
 * colours and under which names. update() combines them and passes the results to the tabs, labels
 * and charts that the constructor created. A tap on a tab travels the other way, through the
 * onMetric callback, and the view follows when update() is called with a state holding the new
 * metric.
 */
#include "src/screens/management_dashboard/management_dashboard_trend_section.h"

#include <gtkmm/label.h>

#include "mensalo/ui/icon_glyph.h"
#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/screens/management_dashboard/dashboard_tab_bar.h"
#include "src/screens/management_dashboard/management_dashboard_status.h"
#include "src/widgets/text_layout.h"
#include "src/widgets/trend_chart.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

// Keeps the order of data.points, as the series builders do, so that entry i of the dates belongs
// to entry i of each series. Skipping or sorting points in just one of these places would shift
// values onto wrong days.
std::vector<date::year_month_day> pointDates(const ManagementDashboardData& data) {
  std::vector<date::year_month_day> dates;
  dates.reserve(data.points.size());
  for (const auto& p : data.points)
    dates.push_back(p.date.calendarDate());
  return dates;
}

}  // namespace

// The braces fill TrendViewParts by position: euro chart, divider after it, portion chart, shared
// axis note. All four are bools, so reordering the struct's fields would still compile and switch
// on the wrong parts. The divider and the note belong to the combined view alone, where both
// charts stand below each other.
TrendViewParts trendViewParts(ChartMetric metric) {
  switch (metric) {
    case ChartMetric::combined:
      return {true, true, true, true};
    case ChartMetric::portions:
      return {false, false, true, false};
    case ChartMetric::revenue:
    case ChartMetric::grossProfit:
      return {true, false, false, false};
  }
  // Reached only by a value outside the listed metrics; it shows neither chart. Without a default
  // case, compilers that check switches can warn when a new metric is not handled here.
  return {};
}

// Filled by position in the order revenue, gross profit, portions; the three share one type, so a
// swap would go unnoticed by the compiler. Tab dots and chart lines both take their colours from
// this result, which keeps them matching.
TrendColors trendColors(const ColorScheme& scheme) {
  return {scheme.primary, scheme.secondary, scheme.tertiary};
}

// Combined yields two series with revenue first, revenue and gross profit yield one each, and
// portions yields an empty list. A chosen series is added even when there are no points; it then
// has a name and colour but no values.
std::vector<ChartSeries> euroChartSeries(const ManagementDashboardData& data, ChartMetric metric,
                                         const TrendColors& colors, const AppLocalizations& texts) {
  std::vector<ChartSeries> series;
  if (metric == ChartMetric::combined || metric == ChartMetric::revenue) {
    ChartSeries revenue{texts.screen_management_dashboard_revenue(), colors.revenue, {}, {}};
    for (const auto& p : data.points)
      revenue.values.push_back(p.netRevenue);
    series.push_back(std::move(revenue));
  }
  if (metric == ChartMetric::combined || metric == ChartMetric::grossProfit) {
    // The name can only be settled after the loop, since one estimated point is enough to call the
    // whole line estimated. With three points of which only the second is estimated, the flags are
    // false, true, false and the estimated name is used.
    bool anyEstimated = false;
    ChartSeries profit{"", colors.grossProfit, {}, {}};
    for (const auto& p : data.points) {
      // Value and flag are pushed together, so the two lists stay equally long and share their
      // index. The revenue and portion series leave their flags empty.
      profit.values.push_back(p.profit);
      profit.estimated.push_back(p.isEstimated);
      anyEstimated = anyEstimated || p.isEstimated;
    }
    profit.name = anyEstimated ? texts.screen_management_dashboard_estimated_gross_profit()
                               : texts.screen_management_dashboard_gross_profit();
    series.push_back(std::move(profit));
  }
  return series;
}

ChartSeries portionSeries(const ManagementDashboardData& data, const TrendColors& colors,
                          const AppLocalizations& texts) {
  ChartSeries portions{texts.screen_management_dashboard_total_amount(), colors.portions, {}, {}};
  for (const auto& p : data.points)
    portions.values.push_back(p.portions);
  return portions;
}

std::string scopeLabel(const ManagementDashboardScreenState& state, const std::string& periodLabel,
                       const AppLocalizations& texts) {
  // The id for all cost centres is tested before the lookup, because costCenterName() would
  // otherwise treat it as an ordinary id and could return it as raw text.
  std::string scope = state.costCenterId == kAllCostCenters
                          ? texts.screen_management_dashboard_all_cost_centers()
                          : costCenterName(state.costCenters, state.costCenterId);
  return scope + " · " + periodLabel;
}

ManagementDashboardTrendSection::ManagementDashboardTrendSection(
    std::function<void(ChartMetric)> onMetric)
    : DashboardCard(WidgetTheme::current().colorScheme.surfaceContainerLow),
      onMetric_(std::move(onMetric)) {
  set_name("management_dashboard_chart");
  auto* headingRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  // The heading starts empty and gets its text in update(), as the other labels do; the language's
  // texts are not available here.
  heading_ = Gtk::make_managed<SectionHeading>("", WidgetTheme::current());
  heading_->set_name("management_dashboard_chart_heading");
  headingRow->pack_start(*heading_, true, true);
  auto* icon = Gtk::make_managed<ui::IconGlyph>(icons::kMonitoring, 24);
  icon->set_name("management_dashboard_chart_icon");
  headingRow->pack_end(*icon, false, false);
  pack_start(*headingRow, false, false);

  tabs_ = Gtk::make_managed<DashboardTabBar>("management_dashboard_chart_tabs", 540);
  // The tab's position is cast straight to ChartMetric, and update() casts the metric back to find
  // the selected tab. The tab order must therefore match the numeric values of the enum; inserting
  // or moving a tab needs the same change there. The handler itself does not touch the view.
  tabs_->signalTapped().connect([this](int index) {
    if (onMetric_) onMetric_(static_cast<ChartMetric>(index));
  });
  pack_start(*tabs_, false, false);

  scope_ = Gtk::make_managed<Gtk::Label>();
  scope_->set_name("management_dashboard_chart_scope");
  scope_->set_xalign(0);
  scope_->set_line_wrap(true);
  pack_start(*scope_, false, false);

  const Theme& theme = WidgetTheme::current();
  pack_start(*makeDivider(theme), false, false);
  euroChart_ = Gtk::make_managed<TrendChart>();
  euroChart_->set_name("management_dashboard_euro_chart");
  pack_start(*euroChart_, false, false);
  euroDivider_ = makeDivider(theme);
  pack_start(*euroDivider_, false, false);
  portionChart_ = Gtk::make_managed<TrendChart>();
  portionChart_->set_name("management_dashboard_portion_chart");
  pack_start(*portionChart_, false, false);
  note_ = Gtk::make_managed<Gtk::Label>();
  note_->set_name("management_dashboard_chart_note");
  note_->set_justify(Gtk::JUSTIFY_CENTER);
  note_->set_line_wrap(true);
  pack_start(*note_, false, false);
  show_all();
}

void ManagementDashboardTrendSection::update(const ManagementDashboardScreenState& state,
                                             const std::string& periodLabel,
                                             const AppLocalizations& texts) {
  // Without data the card keeps whatever it showed before, including its colours and selected tab.
  if (!state.data) return;
  const Theme& theme = WidgetTheme::current();
  const ColorScheme& s = theme.colorScheme;
  // The colour given to the base class at construction belongs to the theme of that moment, so it
  // is set again from the current one.
  setFill(s.surfaceContainerLow);
  const ManagementDashboardData& data = *state.data;
  const TrendColors colors = trendColors(s);

  heading_->update(texts.screen_management_dashboard_trend(), theme);
  // The icon has no field of its own and is found as the last child of the row around the heading.
  // Adding another widget after it would make the cast fail, and the icon would silently keep its
  // old colour.
  if (auto* icon = dynamic_cast<ui::IconGlyph*>(
          static_cast<Gtk::Box*>(heading_->get_parent())->get_children().back())) {
    icon->setColor(toRgba(s.primary));
  }

  const int selected = static_cast<int>(state.chartMetric);
  // Takes its strings and dots by value so they can be moved into the label; the index is compared
  // with the selected metric and must equal the tab's position in the list below.
  auto tab = [&](std::string key, std::string text, std::vector<Color> dots, int index) {
    return TabLabel{std::move(text), std::move(dots), index == selected, std::move(key)};
  };
  tabs_->setTabs(
      {tab("management_dashboard_chart_tab_combined", texts.screen_management_dashboard_combined(),
           {colors.portions, colors.revenue, colors.grossProfit}, 0),
       tab("management_dashboard_chart_tab_portions", texts.screen_management_dashboard_portions(),
           {colors.portions}, 1),
       tab("management_dashboard_chart_tab_revenue", texts.screen_management_dashboard_revenue(),
           {colors.revenue}, 2),
       tab("management_dashboard_chart_tab_gross_profit",
           texts.screen_management_dashboard_gross_profit(), {colors.grossProfit}, 3)});
  tabs_->setSelected(selected);

  scope_->set_text(scopeLabel(state, periodLabel, texts));
  applyTextStyle(*scope_, theme.textTheme.bodySmall, theme, s.onSurfaceVariant);

  const TrendViewParts parts = trendViewParts(state.chartMetric);
  const std::vector<date::year_month_day> dates = pointDates(data);
  euroChart_->set_visible(parts.euroChart);
  euroDivider_->set_visible(parts.dividerAfterEuro);
  portionChart_->set_visible(parts.portionChart);
  note_->set_visible(parts.sharedAxisNote);
  // Only a chart that the view shows is given new input; a hidden one keeps its last. That goes
  // unseen, because the call that makes a chart visible again also fills it.
  if (parts.euroChart) {
    euroChart_->setInput({texts.screen_management_dashboard_euro(),
                          texts.screen_management_dashboard_euro_chart_semantics(), dates,
                          euroChartSeries(data, state.chartMetric, colors, texts), true});
  }
  // Both charts receive a copy of the same dates, so in the combined view their points cover the
  // same days, as the shared axis note requires.
  if (parts.portionChart) {
    portionChart_->setInput({texts.screen_management_dashboard_portions(),
                             texts.screen_management_dashboard_portion_chart_semantics(),
                             dates,
                             {portionSeries(data, colors, texts)},
                             false});
  }
  note_->set_text(texts.screen_management_dashboard_shared_axis());
  applyTextStyle(*note_, theme.textTheme.bodySmall, theme, s.onSurfaceVariant);
}

}  // namespace mensalo

#include "src/screens/management_dashboard/management_dashboard_summary.h"

#include "src/extensions/icon_glyphs.h"
#include "src/extensions/number_format.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/management_dashboard_data.h"
#include "src/screens/management_dashboard/responsive_row.h"

namespace mensalo {

namespace {

// Marks a figure that is absent, which differs from zero: a portion count of 0 is still formatted
// as a number.
constexpr const char* kNoFigure = "–";

}  // namespace

std::vector<MetricCardParams> summaryCards(const ManagementDashboardData& data,
                                           const std::string& periodLabel,
                                           const AppLocalizations& texts) {
  const std::string& lang = texts.localeCode;
  const std::string comparison = texts.screen_management_dashboard_comparison();
  // Created at full size because the references taken below point into the vector; growing it
  // afterwards could leave them dangling.
  std::vector<MetricCardParams> cards(3);

  MetricCardParams& portions = cards[0];
  portions.id = "portions";
  portions.icon = icons::kRestaurant;
  portions.title = texts.screen_management_dashboard_sold_portions();
  portions.value =
      data.portions ? formatDecimal(static_cast<double>(*data.portions), lang) : kNoFigure;
  portions.trend = data.portionsTrend;
  portions.highlighted = true;

  MetricCardParams& revenue = cards[1];
  revenue.id = "revenue";
  revenue.icon = icons::kEuro;
  revenue.title = data.provisionalRevenue ? texts.screen_management_dashboard_provisional_revenue()
                                          : texts.screen_management_dashboard_food_revenue();
  revenue.value = data.netRevenue ? formatEuro(*data.netRevenue, 0, lang) : kNoFigure;
  revenue.secondary = texts.screen_management_dashboard_net();
  revenue.trend = data.revenueTrend;

  MetricCardParams& profit = cards[2];
  profit.id = "gross_profit";
  profit.icon = icons::kMonitoring;
  profit.title = texts.screen_management_dashboard_gross_profit_per_portion();
  // Margin and profit per portion fall back independently, and the estimate marking is applied
  // only to a figure that exists. With a margin but no profit, the card shows the percentage and a
  // currency text built around the dash.
  profit.value = data.margin
                     ? withEstimate(formatPercent(*data.margin, lang), data.isEstimated, texts)
                     : kNoFigure;
  profit.secondary = texts.screen_management_dashboard_currency_per_portion(
      data.profitPerPortion
          ? withEstimate(formatEuro(*data.profitPerPortion, 2, lang), data.isEstimated, texts)
          : kNoFigure);
  // Having both a secondary text and an explanation makes MetricCard run value and secondary text
  // together in one label; the revenue card, without an explanation, gets two labels.
  profit.explanation = texts.screen_management_dashboard_gross_profit_explanation();
  profit.trend = data.marginTrend;

  // The caption is set even on a card without a trend; MetricCard reads it only when there is one.
  for (MetricCardParams& card : cards) {
    card.subtitle = periodLabel;
    card.trendCaption = comparison;
  }
  return cards;
}

ManagementDashboardSummary::ManagementDashboardSummary(const ManagementDashboardData& data,
                                                       const std::string& periodLabel,
                                                       const AppLocalizations& texts,
                                                       const Theme& theme)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, kGap) {
  set_name("management_dashboard_summary");
  const std::vector<MetricCardParams> cards = summaryCards(data, periodLabel, texts);
  pack_start(*Gtk::make_managed<MetricCard>(cards[0], theme, texts.localeCode), false, false);
  // Side by side the two cards share width and height; stacked each keeps its own.
  auto* pair = Gtk::make_managed<ResponsiveRow>(kSideBySideFrom, kGap, kGap);
  pair->set_name("management_dashboard_summary_pair");
  pair->append(*Gtk::make_managed<MetricCard>(cards[1], theme, texts.localeCode));
  pair->append(*Gtk::make_managed<MetricCard>(cards[2], theme, texts.localeCode));
  pack_start(*pair, false, false);
  show_all();
}

}  // namespace mensalo

/*
 * Checks the dashboard's display rules as plain function calls, without building the screen or
 * answering a reporting call. Reply values are mostly described in a FiguresReply, turned into a
 * map by figures() and parsed by ManagementDashboardData::fromMap, so the rules see data that took
 * the parsing path. The status and scope tests put such data, errors or progress into a
 * ManagementDashboardScreenState by hand and ask the rule functions for texts, flags and keys.
 * Expected texts are German except for one English date label, and where FiguresReply has no field
 * for a value, the map is changed before it is parsed.
 */
#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include "mensalo/async/virtual_clock.h"
#include "mensalo/wamp/errors.h"
#include "src/extensions/date_format.h"
#include "src/extensions/tz_date_time_extension.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/screens/management_dashboard/management_dashboard_daily_section.h"
#include "src/screens/management_dashboard/management_dashboard_failures.h"
#include "src/screens/management_dashboard/management_dashboard_filter_card.h"
#include "src/screens/management_dashboard/management_dashboard_periods.h"
#include "src/screens/management_dashboard/management_dashboard_status.h"
#include "src/screens/management_dashboard/management_dashboard_summary.h"
#include "src/screens/management_dashboard/management_dashboard_trend_section.h"
#include "src/screens/management_dashboard/metric_card.h"
#include "src/themes/tenant_themes.h"
#include "src/widgets/text_layout.h"
#include "tests/screens/management_dashboard/management_dashboard_fixture.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo {
namespace {

using testing::figures;
using testing::FiguresReply;

// Builds a date from plain numbers so the tables stay readable. The date library does not check
// the combination here: 30 February would give a value that is not ok() rather than an error, so
// the rows must name real days.
date::year_month_day ymd(int y, unsigned m, unsigned d) {
  return date::year{y} / date::month{m} / date::day{d};
}

// The static pointer is looked up on the first call and then kept, which is what keeps the
// returned reference valid for the rest of the run.
const AppLocalizations& de() {
  static auto texts = lookupAppLocalizations("de");
  return *texts;
}

// ---- periods ----

struct PeriodCase {
  // The day is passed in rather than read from a clock, so each row gives the same result whenever
  // the test runs. Start and end both belong to the period.
  date::year_month_day today;
  QuickPeriod period;
  date::year_month_day start;
  date::year_month_day end;
};

// Thirty days count today: from 4 March back 29 days is 3 February, 26 days in February plus 4 in
// March. Weeks run Monday to Sunday and may cross a year, so Thursday 1 January 2026 gives 29
// December to 4 January. Week, month and year reach their calendar end even when that lies after
// today, and February 2028 ends on the 29th.
TEST(DashboardPeriods, QuickPeriodsAreCalendarDates) {
  const std::vector<PeriodCase> cases = {
      {ymd(2026, 3, 4), QuickPeriod::lastThirtyDays, ymd(2026, 2, 3), ymd(2026, 3, 4)},
      {ymd(2026, 3, 4), QuickPeriod::today, ymd(2026, 3, 4), ymd(2026, 3, 4)},
      {ymd(2026, 3, 4), QuickPeriod::week, ymd(2026, 3, 2), ymd(2026, 3, 8)},
      {ymd(2026, 3, 2), QuickPeriod::week, ymd(2026, 3, 2), ymd(2026, 3, 8)},
      {ymd(2026, 3, 8), QuickPeriod::week, ymd(2026, 3, 2), ymd(2026, 3, 8)},
      {ymd(2026, 1, 1), QuickPeriod::week, ymd(2025, 12, 29), ymd(2026, 1, 4)},
      {ymd(2026, 3, 4), QuickPeriod::month, ymd(2026, 3, 1), ymd(2026, 3, 31)},
      {ymd(2028, 2, 10), QuickPeriod::month, ymd(2028, 2, 1), ymd(2028, 2, 29)},
      {ymd(2026, 3, 4), QuickPeriod::year, ymd(2026, 1, 1), ymd(2026, 12, 31)},
      // Thirty days across the change to summer time still start on a calendar day.
      {ymd(2026, 4, 10), QuickPeriod::lastThirtyDays, ymd(2026, 3, 12), ymd(2026, 4, 10)},
  };
  for (const PeriodCase& c : cases) {
    // Names the failing row by its date and the number of the enum value, because the loop would
    // otherwise report the same source position for every row.
    SCOPED_TRACE(date::format("%F", c.today) + " " + std::to_string(static_cast<int>(c.period)));
    const DateRange range = quickPeriodRange(c.period, c.today);
    EXPECT_EQ(range.start, c.start);
    EXPECT_EQ(range.end, c.end);
  }
}

// The candidates go from longest to shortest, an order that fittingLabel relies on. The full form
// repeats the year, the middle one drops it from the start date, and the short one uses numbers
// for the months.
TEST(DashboardPeriods, LabelsInTheirThreeForms) {
  const DateRange march{ymd(2024, 3, 7), ymd(2024, 3, 13)};
  EXPECT_EQ(dateRangeLabel(march, "de"), "7. März 2024 – 13. März 2024");
  EXPECT_EQ(periodLabel(march, false, de()), "7. März 2024 – 13. März 2024");
  EXPECT_EQ(periodLabel(march, true, de()), "7. März 2024 – 13. März 2024 · ohne Wochenende");
  EXPECT_EQ(dateRangeLabelCandidates(march, "de"),
            (std::vector<std::string>{"7. März 2024 – 13. März 2024", "7. März – 13. März 2024",
                                      "7.3. – 13.3.2024"}));
  // Across years the middle form is left out.
  const DateRange turn{ymd(2023, 12, 28), ymd(2024, 1, 3)};
  // With a start in 2023, a middle form would read "28. Dez. – 3. Jan. 2024" and put December in
  // the wrong year. The numeric form stays in the list and still carries only the end's year, so
  // callers get two candidates here, not three.
  EXPECT_EQ(dateRangeLabelCandidates(turn, "de"),
            (std::vector<std::string>{"28. Dez. 2023 – 3. Jan. 2024", "28.12. – 3.1.2024"}));
  EXPECT_EQ(dateRangeLabel(march, "en"), "Mar 7, 2024 – Mar 13, 2024");
}

TEST(DashboardPeriods, TheFirstLabelThatFitsInOneLine) {
  // Has to come before the label below, since a GTK widget cannot be created until GTK is
  // initialised.
  test::initComponentTests();
  const Theme theme = TenantThemes::lightTheme(Tenant::orv);
  Gtk::Label label;
  applyTextStyle(label, theme.textTheme.bodyLarge, theme);
  const auto candidates = dateRangeLabelCandidates({ymd(2024, 3, 7), ymd(2024, 3, 13)}, "de");
  // Measures a text the way this label would draw it. The limits come from these measurements
  // instead of fixed pixel numbers, because text widths change with the fonts installed on the
  // machine.
  auto widthOf = [&](const std::string& text) {
    auto layout = label.create_pango_layout(text);
    Pango::AttrList attributes = label.get_attributes();
    // A layout made by the label takes over its font context but not its attribute list. Without
    // this line the style set above could be missing from the measured width, and the one-pixel
    // limits below would be off.
    layout->set_attributes(attributes);
    int w = 0, h = 0;
    layout->get_pixel_size(w, h);
    return w;
  };
  const int full = widthOf(candidates[0]);
  const int middle = widthOf(candidates[1]);
  // A text exactly as wide as the space still fits; one pixel less moves on to the next candidate.
  // The last candidate is the fallback, so a width of 1 still yields a label instead of an empty
  // text.
  EXPECT_EQ(fittingLabel(label, candidates, full), candidates[0]);
  EXPECT_EQ(fittingLabel(label, candidates, full - 1), candidates[1]);
  EXPECT_EQ(fittingLabel(label, candidates, middle - 1), candidates[2]);
  EXPECT_EQ(fittingLabel(label, candidates, 1), candidates[2]);
}

// ---- status ----

ManagementDashboardData dataOf(const FiguresReply& r) {
  // Goes through the reply map instead of filling the data directly, so derived values such as
  // margins and trends come out of the parser and not out of the test.
  return ManagementDashboardData::fromMap(figures(r));
}

// Wraps the error as an exception_ptr because that is the form the screen state stores. The kwargs
// decide the shown message: an empty object leads to the general text, a filled userMessage to its
// own.
std::exception_ptr wampError(Json kwargs) {
  return std::make_exception_ptr(
      wamp::WampError("mensalo.error.management.dashboard", Json::array(), std::move(kwargs)));
}

// One row of the status table: arrange changes a fresh state, the other fields are the expected
// results. Whether the progress bar shows is not listed, since the loop derives it from progress
// and the error.
struct StatusCase {
  const char* name;
  std::function<void(ManagementDashboardScreenState&)> arrange;
  std::string text;
  bool refresh;
  StatusProgress progress;
  bool attention;
};

// The rows fix which condition wins when several hold. An error decides the text and enables
// refresh again, even during a calculation. Without an error, loading or stale figures keep
// refresh disabled. Incomplete data replaces the calculation time in the text, while unpriced
// portions only call for attention and leave the text alone.
TEST(DashboardStatus, TextRefreshAndProgressByPriority) {
  VirtualClock clock;
  FiguresReply calculated;
  calculated.calculatedAt = 1772442000000;  // 2026-03-02 09:00 UTC
  FiguresReply stale;
  stale.stale = true;
  stale.calculatedAt = 1772442000000;
  FiguresReply partial;
  partial.partial = true;
  partial.failedPeriods = 1;
  partial.calculatedAt = 1772442000000;
  FiguresReply failedOnly;
  // Leaves the partial flag unset on purpose: a failed period alone must be enough for the
  // incomplete-data text and for attention.
  failedOnly.failedPeriods = 1;
  failedOnly.stale = false;
  FiguresReply unpriced;
  unpriced.unpricedPortions = 12;
  // Built with the same formatter and local zone as the screen's text, so the comparison does not
  // depend on the time zone of the machine running the test.
  const std::string calculatedText =
      "Berechnet am: " + formatDateSkeleton(1772442000000, localZone(), "yMd", "de") + " " +
      formatDateSkeleton(1772442000000, localZone(), "Hm", "de");
  // The records differ only in how many of the 8 calculations are pending. With 3 pending there is
  // a share to show; with 0 the state falls back to indeterminate while stale figures wait for
  // their reload.
  auto progress = [](int pending) {
    return ManagementDashboardProgress::fromMap(testing::progressRecord("r", 1, pending, 8));
  };
  using State = ManagementDashboardScreenState;
  FiguresReply plain;
  const std::vector<StatusCase> cases = {
      {"loading", [](State& s) { s.loading = true; }, de().screen_management_dashboard_data_basis(),
       false, StatusProgress::indeterminate, false},
      {"calculated", [&](State& s) { s.data = dataOf(calculated); }, calculatedText, true,
       StatusProgress::none, false},
      {"without a time", [&](State& s) { s.data = dataOf(plain); },
       de().screen_management_dashboard_data_basis(), true, StatusProgress::none, false},
      {"partial", [&](State& s) { s.data = dataOf(partial); }, "Unvollständige Daten", true,
       StatusProgress::none, true},
      {"failed periods", [&](State& s) { s.data = dataOf(failedOnly); }, "Unvollständige Daten",
       true, StatusProgress::none, true},
      {"unpriced portions", [&](State& s) { s.data = dataOf(unpriced); },
       de().screen_management_dashboard_data_basis(), true, StatusProgress::none, true},
      {"stale, no progress yet", [&](State& s) { s.data = dataOf(stale); }, calculatedText, false,
       StatusProgress::indeterminate, false},
      {"calculating",
       [&](State& s) {
         // Stale figures stay in place during a calculation, so the text keeps the time they were
         // calculated at while progress is reported beside it.
         s.data = dataOf(stale);
         s.progress = progress(3);
         s.calculationSeen = true;
       },
       calculatedText, false, StatusProgress::calculation, false},
      {"calculation finished, reload on its way",
       [&](State& s) {
         s.data = dataOf(stale);
         s.progress = progress(0);
         s.calculationSeen = true;
       },
       calculatedText, false, StatusProgress::indeterminate, false},
      {"error over everything",
       [&](State& s) {
         // Combines incomplete figures, a running calculation and an error. The progress kind
         // remains calculation, yet the bar is hidden, which makes this the row that proves the
         // error part of the bar's condition.
         s.data = dataOf(partial);
         s.progress = progress(3);
         s.calculationSeen = true;
         s.error = wampError({});
       },
       "Kennzahlen konnten nicht vollständig geladen werden.", true, StatusProgress::calculation,
       true},
      {"error without figures", [](State& s) { s.error = wampError({}); },
       "Kennzahlen konnten nicht vollständig geladen werden.", true, StatusProgress::none, true},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new state for each row, so a progress record or an error from one row cannot leak into the
    // next.
    ManagementDashboardScreenState state;
    c.arrange(state);
    EXPECT_EQ(statusText(state, de()), c.text);
    EXPECT_EQ(refreshEnabled(state), c.refresh);
    EXPECT_EQ(statusProgress(state), c.progress);
    EXPECT_EQ(needsAttention(state), c.attention);
    EXPECT_EQ(showsProgressBar(state), c.progress == StatusProgress::calculation && !state.error);
  }
}

// Reduces the details to their keys in display order. Comparing the whole list also catches a line
// that is extra, missing or out of place, which checks on single entries would not.
std::vector<std::string> keysOf(const std::vector<StatusDetail>& details) {
  std::vector<std::string> keys;
  for (const auto& d : details)
    keys.push_back(d.key);
  return keys;
}

TEST(DashboardStatus, DetailsFollowTheirRules) {
  VirtualClock clock;
  ManagementDashboardScreenState state;
  // Failed periods without partial figures: the load error leads, the line says partial.
  FiguresReply failed;
  // The details and the status line deliberately disagree here, so the two must not be derived
  // from one shared text.
  failed.failedPeriods = 1;
  failed.failedCostCenters = Json::array({"cc-2", "cc-9"});
  state.data = dataOf(failed);
  // The state holds a cost center list of its own beside the one in the data. It is filled with
  // cc-1 and cc-2 from the default reply, which leaves cc-9 without a label.
  state.costCenters = state.data->costCenters;
  auto details = statusDetails(state, de());
  ASSERT_FALSE(details.empty());
  EXPECT_EQ(details[0].text, "Kennzahlen konnten nicht vollständig geladen werden.");
  EXPECT_EQ(statusText(state, de()), "Unvollständige Daten");
  // Skipped centres by label, or by id when the list does not hold them.
  EXPECT_EQ(details[1].key, "management_dashboard_skipped");
  EXPECT_EQ(details[1].text, "Übersprungene Kostenstellen: 4002 - Gymnasium, cc-9");
  EXPECT_EQ(details[2].key, "management_dashboard_recipe_basis");

  // With failure records the list takes the place of the skipped line.
  failed.failures = Json::array({{{"costCenterId", "cc-2"}, {"month", "2026-02"}}});
  // The reply still names the two skipped centers, so the missing skipped line shows that failure
  // records suppress it and not that its input is gone.
  state.data = dataOf(failed);
  EXPECT_EQ(keysOf(statusDetails(state, de())),
            (std::vector<std::string>{"management_dashboard_details_basis",
                                      "management_dashboard_failures",
                                      "management_dashboard_recipe_basis"}));

  // Estimated costs with missing recipe data: the estimate, not the missing-costs warning.
  FiguresReply estimated;
  estimated.estimatedCosts = true;
  estimated.unpricedPortions = 7;
  Json map = figures(estimated);
  // Set in the map because FiguresReply offers no field for it. It has to happen before fromMap,
  // as the parsed data is what the rules read.
  map["current"]["totals"]["missingRecipePortions"] = 5;
  state.data = ManagementDashboardData::fromMap(map);
  details = statusDetails(state, de());
  // Five portions lack recipe data, yet no cost warning appears because the estimate covers them.
  // The 7 unpriced portions are a separate matter and keep their own warning at the end.
  EXPECT_EQ(keysOf(details),
            (std::vector<std::string>{
                "management_dashboard_details_basis", "management_dashboard_recipe_basis",
                "management_dashboard_estimate_details", "management_dashboard_unpriced_warning"}));
  EXPECT_EQ(details[3].text, de().screen_management_dashboard_unpriced_costs(7));
  // Without the estimate the missing costs are a warning.
  map = figures(FiguresReply{});
  // Only prices are missing here, so the text below is expected with 0 first and 3 second:
  // portions without a recipe come before portions without a price. Swapped arguments would still
  // compile.
  map["current"]["totals"]["missingPricePortions"] = 3;
  state.data = ManagementDashboardData::fromMap(map);
  details = statusDetails(state, de());
  ASSERT_EQ(details.back().key, "management_dashboard_cost_warning");
  EXPECT_TRUE(details.back().warning);
  EXPECT_EQ(details.back().text, de().screen_management_dashboard_missing_costs(0, 3));

  // The backend's message leads; a blank one does not.
  state = {};
  // The state was emptied just before, so no figures are left and the first detail can only come
  // from the error.
  state.error = wampError({{"userMessage", "Gesperrt."}});
  EXPECT_EQ(statusDetails(state, de())[0].text, "Gesperrt.");
  // Two spaces, not an empty text: a check for emptiness alone would let them through and show a
  // blank line.
  state.error = wampError({{"userMessage", "  "}});
  EXPECT_EQ(statusDetails(state, de())[0].text,
            "Kennzahlen konnten nicht vollständig geladen werden.");
  // Progress seen in this request stays listed, also once nothing is pending.
  state.calculationSeen = true;
  // Finished calculations are the total minus the pending ones, 8 - 0 = 8, and the failed one is
  // counted among them. The error set above is still there, so it takes the first of the two lines
  // and progress the second.
  state.progress = ManagementDashboardProgress::fromMap(testing::progressRecord("r", 3, 0, 8, 1));
  details = statusDetails(state, de());
  ASSERT_EQ(details.size(), 2u);
  EXPECT_EQ(details[1].text, "8 von 8 Berechnungen abgeschlossen · 1 fehlgeschlagen");
}

// ---- cards and the trend section ----

struct TrendLookCase {
  // A fraction, not a percentage: 0.25 is shown as 25,0 %.
  double trend;
  bool highlighted;
  bool positive;
  std::string change;
  // A pointer to member lets a row name the role of a colour, while the actual colour is read from
  // the theme's scheme when the row is checked.
  Color ColorScheme::*color;
};

// The direction comes from the exact value and the text from the rounded one. So -0.00001 reads
// 0,0 % but still counts as falling, while -0.0 compares equal to zero and counts as positive. The
// text drops the minus sign, which leaves direction and colour to tell a fall. On a highlighted
// card the colour for text on the primary colour replaces the error colour.
TEST(DashboardCards, TrendArrowsAndColours) {
  const ColorScheme scheme = TenantThemes::lightTheme(Tenant::orv).colorScheme;
  const std::vector<TrendLookCase> cases = {
      {-0.034, false, false, "3,4\u00A0%", &ColorScheme::error},
      {-0.034, true, false, "3,4\u00A0%", &ColorScheme::onPrimary},
      {0.25, false, true, "25,0\u00A0%", &ColorScheme::primary},
      {0.0, false, true, "0,0\u00A0%", &ColorScheme::primary},
      {-0.0, false, true, "0,0\u00A0%", &ColorScheme::primary},
      {-0.00001, false, false, "0,0\u00A0%", &ColorScheme::error},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.trend) + (c.highlighted ? " highlighted" : ""));
    const MetricTrend look = metricTrend(c.trend, "zum Vorjahr", c.highlighted, scheme, "de");
    EXPECT_EQ(look.positive, c.positive);
    EXPECT_EQ(look.caption, "zum Vorjahr");
    EXPECT_EQ(look.highlighted, c.highlighted);
    EXPECT_EQ(look.change, c.change);
    EXPECT_EQ(look.color, scheme.*c.color);
    EXPECT_EQ(look.captionColor, c.highlighted ? scheme.onPrimary : scheme.onSurface);
  }
}

TEST(DashboardCards, EstimatedCostsAndMissingFigures) {
  VirtualClock clock;
  FiguresReply estimated;
  estimated.estimatedCosts = true;
  auto cards = summaryCards(dataOf(estimated), "P", de());
  // Stops the test here if the number of cards is wrong, because the checks below index into the
  // vector.
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_EQ(cards[2].value, "ca. 60,0\u00A0%");
  EXPECT_EQ(cards[2].secondary, "ca. 2,70\u00A0€ / Portion");
  EXPECT_TRUE(cards[0].highlighted);
  EXPECT_EQ(cards[0].trend, dataOf(estimated).portionsTrend);
  EXPECT_EQ(cards[1].title, "Umsatz Essen");
  EXPECT_EQ(cards[1].secondary, "Netto");
  for (const auto& card : cards) {
    EXPECT_EQ(card.subtitle, "P");
    EXPECT_EQ(card.trendCaption, "zum vorherigen Vergleichszeitraum");
  }
  // No revenue: no margin, and no prefix on the dash.
  estimated.price = 0;
  // A price of 0 makes the revenue 0, and a margin would divide by it. The dash stands alone
  // although the costs are still marked as estimated.
  cards = summaryCards(dataOf(estimated), "P", de());
  EXPECT_EQ(cards[2].value, "–");
  // Provisional revenue changes the revenue card's title.
  Json map = figures(FiguresReply{});
  map["revenueBasis"] = "provisional_food_accounting";
  cards = summaryCards(ManagementDashboardData::fromMap(map), "P", de());
  EXPECT_EQ(cards[1].title, "Voraussichtlicher Nettoumsatz");
}

// Revenue and gross profit use the same parts of the view and differ only in the euro series they
// draw. The combined view turns on all four parts, the portions view just the third.
TEST(DashboardTrend, TheViewMatrixAndItsSeries) {
  VirtualClock clock;
  EXPECT_EQ(trendViewParts(ChartMetric::combined), (TrendViewParts{true, true, true, true}));
  EXPECT_EQ(trendViewParts(ChartMetric::portions), (TrendViewParts{false, false, true, false}));
  EXPECT_EQ(trendViewParts(ChartMetric::revenue), (TrendViewParts{true, false, false, false}));
  EXPECT_EQ(trendViewParts(ChartMetric::grossProfit), (TrendViewParts{true, false, false, false}));

  const ColorScheme scheme = TenantThemes::lightTheme(Tenant::orv).colorScheme;
  const TrendColors colors = trendColors(scheme);
  EXPECT_EQ(colors.revenue, scheme.primary);
  EXPECT_EQ(colors.grossProfit, scheme.secondary);
  EXPECT_EQ(colors.portions, scheme.tertiary);
  FiguresReply plain;
  const auto data = dataOf(plain);
  // Collects the series names in drawing order, so the comparisons cover both which series a
  // metric has and how they are sorted.
  auto names = [&](ChartMetric m, const ManagementDashboardData& d) {
    std::vector<std::string> out;
    for (const auto& s : euroChartSeries(d, m, colors, de()))
      out.push_back(s.name);
    return out;
  };
  EXPECT_EQ(names(ChartMetric::combined, data), (std::vector<std::string>{"Umsatz", "Rohertrag"}));
  EXPECT_EQ(names(ChartMetric::revenue, data), (std::vector<std::string>{"Umsatz"}));
  EXPECT_EQ(names(ChartMetric::grossProfit, data), (std::vector<std::string>{"Rohertrag"}));
  // Portions are a quantity and not an amount of money, so this metric has no euro series;
  // portionSeries supplies its values instead.
  EXPECT_TRUE(names(ChartMetric::portions, data).empty());
  FiguresReply estimated;
  estimated.estimatedCosts = true;
  const auto estimatedData = dataOf(estimated);
  EXPECT_EQ(names(ChartMetric::grossProfit, estimatedData),
            (std::vector<std::string>{"Rohertrag (geschätzt)"}));
  const auto profit = euroChartSeries(estimatedData, ChartMetric::grossProfit, colors, de())[0];
  // Estimation is marked point by point, so this vector must be as long as the list of points. For
  // the portions series below it is empty, which means no point is marked.
  EXPECT_EQ(profit.estimated.size(), estimatedData.points.size());
  EXPECT_TRUE(profit.estimated[0]);
  const ChartSeries portions = portionSeries(data, colors, de());
  EXPECT_EQ(portions.name, "Gesamtmenge");
  EXPECT_TRUE(portions.estimated.empty());
  EXPECT_EQ(portions.values.size(), data.points.size());
}

TEST(DashboardTrend, TheScopeNamesTheChosenCostCenter) {
  ManagementDashboardScreenState state;
  // The fields are given as id, name and number, while the label puts the number first. A center
  // without a number shows its name alone, with no dash left over.
  state.costCenters = {{"cc-1", "Grundschule", "4001"}, {"cc-2", "Gymnasium", std::nullopt}};
  EXPECT_EQ(scopeLabel(state, "P", de()), "Alle Kostenstellen · P");
  state.costCenterId = "cc-1";
  EXPECT_EQ(scopeLabel(state, "P", de()), "4001 - Grundschule · P");
  state.costCenterId = "cc-2";
  EXPECT_EQ(scopeLabel(state, "P", de()), "Gymnasium · P");
  // Missing from the reply's list: by its id, not as all of them.
  state.costCenterId = "cc-7";
  EXPECT_EQ(scopeLabel(state, "P", de()), "cc-7 · P");
}

// ---- daily rows and failures ----

TEST(DashboardDaily, FigureTextsAndTheirLayout) {
  VirtualClock clock;
  ManagementDashboardDay day;
  day.portions = 1234;
  day.netRevenue = 5553.4;
  day.margin = 0.6;
  day.profitPerPortion = 2.7;
  auto texts = dailyFigures(day, de());
  EXPECT_EQ(texts[0].value, "1.234");
  EXPECT_EQ(texts[0].label, "Portionen");
  // Daily revenue is rounded to whole euros, 5553.4 becoming 5.553, while the profit per portion
  // keeps its two decimals.
  EXPECT_EQ(texts[1].value, "5.553\u00A0€");
  EXPECT_EQ(texts[2].value, "60,0\u00A0%");
  EXPECT_EQ(texts[2].label, "2,70\u00A0€ / Portion");
  day.isEstimated = true;
  texts = dailyFigures(day, de());
  EXPECT_EQ(texts[2].value, "ca. 60,0\u00A0%");
  EXPECT_EQ(texts[2].label, "ca. 2,70\u00A0€ / Portion");
  day = {};
  // A day without values but marked as estimated: the mark must not put "ca." in front of a dash.
  day.isEstimated = true;
  texts = dailyFigures(day, de());
  EXPECT_EQ(texts[0].value, "–");
  EXPECT_EQ(texts[2].value, "–");
  EXPECT_EQ(texts[2].label, "– / Portion");

  // Both limits belong to the wider layout: 520 still fits side by side and 212 still takes two
  // per line, and one less drops to the next layout.
  EXPECT_EQ(dailyFiguresLayout(520), DailyFiguresLayout::sideBySide);
  EXPECT_EQ(dailyFiguresLayout(519), DailyFiguresLayout::twoPerLine);
  EXPECT_EQ(dailyFiguresLayout(212), DailyFiguresLayout::twoPerLine);
  EXPECT_EQ(dailyFiguresLayout(211), DailyFiguresLayout::onePerLine);
}

// Takes four strings in a row, so the compiler cannot notice a swapped pair; the order is center,
// month, reason, stage.
ManagementDashboardFailure failure(std::string center, std::string month, std::string reason,
                                   std::string stage) {
  ManagementDashboardFailure f;
  f.costCenterId = std::move(center);
  f.month = std::move(month);
  f.reason = std::move(reason);
  f.stage = std::move(stage);
  return f;
}

// Reason and stage together form the group, so the same reason in "orders" is kept apart from
// "revenue". Groups follow their first appearance in the list, which is why "revenue" stands
// before "orders" although the alphabet would turn them round. Within a group the failures are
// collected by cost center: "a" gets two, "b" one.
TEST(DashboardFailures, GroupedByReasonAndStageThenCostCenter) {
  const std::vector<ManagementDashboardFailure> list = {
      failure("a", "2024-02", "missing_meal_price", "revenue"),
      failure("b", "2024-01", "missing_meal_price", "revenue"),
      failure("a", "2024-01", "missing_meal_price", "revenue"),
      failure("a", "2024-03", "missing_meal_price", "orders"),
  };
  const auto groups = groupFailures(list);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].stage, "revenue");
  ASSERT_EQ(groups[0].costCenters.size(), 2u);
  EXPECT_EQ(groups[0].costCenters[0].first, "a");
  EXPECT_EQ(groups[0].costCenters[0].second.size(), 2u);
  EXPECT_EQ(groups[0].costCenters[1].first, "b");
  EXPECT_EQ(groups[1].stage, "orders");

  // The list above gives February before January for center "a", but the title names the months in
  // calendar order.
  EXPECT_EQ(costCenterFailureTitle("Mensa", groups[0].costCenters[0].second, de()),
            "Mensa · 2024-01, 2024-02");
  // Works on a copy, leaving the group unchanged. Two months are still listed by name; the third
  // makes the title switch to a count, which keeps it short.
  std::vector<ManagementDashboardFailure> three = groups[0].costCenters[0].second;
  three.push_back(failure("a", "2024-05", "x", "y"));
  EXPECT_EQ(costCenterFailureTitle("Mensa", three, de()), "Mensa · 3 Monate");
  // Unknown reasons and stages read as the general ones.
  EXPECT_EQ(de().screen_management_dashboard_failure_reason("calculation_failed"),
            "Die Berechnung ist fehlgeschlagen. Die Ursache muss geprüft werden.");
  EXPECT_EQ(de().screen_management_dashboard_failure_stage("calculation"), "Berechnung");
}

}  // namespace
}  // namespace mensalo

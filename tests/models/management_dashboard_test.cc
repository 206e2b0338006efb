/*
 * Checks how a JSON reply becomes a ManagementDashboardData and how a progress report becomes a
 * ManagementDashboardProgress. The dashboard tests start from the well-formed map built by
 * reply(), change a few keys and read it through fromMap, so a case differs from a good reply only
 * in what it sets. Results are derived figures such as margins and trends, or an exception. A
 * FormatException is compared by its exact message in the case tables, while a TypeError stands
 * for a field of the wrong JSON type.
 */
#include <gtest/gtest.h>

#include "mensalo/async/virtual_clock.h"
#include "src/models/format_exception.h"
#include "src/models/management_dashboard_data.h"

namespace mensalo {
namespace {

// The totals are easy to work by hand: the margin is (250 - 150) / 250 = 0.4 now and (200 - 100) /
// 200 = 0.5 before. The null revenue, the 3.7 portions, the zero portions, the retryAt of 0 and
// the "skip" entry each feed an expectation below, so keep them when editing. Each call parses
// anew, so a test may alter its own map.
Json reply() {
  return Json::parse(R"({
    "schemaVersion": 1,
    "current": {"totals": {"netRevenue": 250, "portions": 100, "recipeCosts": 150},
                "days": [{"date": "2026-03-01", "netRevenue": 10, "portions": 4, "recipeCosts": 5},
                         {"date": "2026-03-02", "netRevenue": null, "portions": 3.7},
                         {"date": "2026-03-03", "netRevenue": 20, "portions": 0}],
                "failedPeriods": 0, "dirtyPeriods": 0, "calculatedAt": 1772442000000.7,
                "failedCostCenters": ["a", "b"],
                "failures": [{"costCenterId": "c1", "month": "2026-02", "attempts": 3, "retryAt": 0}]},
    "previous": {"totals": {"netRevenue": 200, "portions": 80, "recipeCosts": 100},
                 "failedCostCenters": ["b", "c"],
                 "failures": [{"costCenterId": "c1", "month": "2026-02", "attempts": 1},
                              {"costCenterId": "c2", "month": "2026-02", "reason": "x"}, "skip"]},
    "from": "2026-03-01", "to": "2026-03-31",
    "costCenters": [{"id": "c1", "name": "Mensa", "number": "12"}, {"id": "c2"}],
    "revenueAvailable": true, "revenueBasis": "provisional_food_accounting", "costBasis": "x"
  })");
}

class ManagementDashboardTest : public ::testing::Test {
 protected:
  // fromMap takes no clock, yet isToday depends on the date: the middle day of reply() is today
  // only because virtual time starts on it.
  VirtualClock clock;  // 2026-03-02T09:00:00Z
};

TEST_F(ManagementDashboardTest, FiguresTrendsDaysAndFailures) {
  auto data = ManagementDashboardData::fromMap(reply());
  EXPECT_EQ(data.portions, 100);
  EXPECT_DOUBLE_EQ(*data.margin, 0.4);
  // (250 - 150) / 100 portions.
  EXPECT_DOUBLE_EQ(*data.profitPerPortion, 1.0);
  // Trends are relative to the previous period: (250 - 200) / 200 for revenue and (100 - 80) / 80
  // for portions.
  EXPECT_DOUBLE_EQ(*data.revenueTrend, 0.25);
  EXPECT_DOUBLE_EQ(*data.portionsTrend, 0.25);
  // The margin trend is relative too, so a fall from 0.4 to 0.5 as base gives -0.2, not the plain
  // difference of -0.1.
  EXPECT_DOUBLE_EQ(*data.marginTrend, (0.4 - 0.5) / 0.5);
  ASSERT_EQ(data.points.size(), 3u);
  // Points keep the order of the reply, while days run newest first, so index 0 is 1 March in one
  // and 3 March in the other.
  EXPECT_EQ(data.points[0].date.calendarDate(), date::year_month_day(date::year(2026) / 3 / 1));
  EXPECT_EQ(data.days[0].date.calendarDate(), date::year_month_day(date::year(2026) / 3 / 3));
  EXPECT_TRUE(data.days[1].isToday);
  // A null revenue stays empty instead of turning into 0, and without it there is no margin
  // either.
  EXPECT_FALSE(data.days[1].netRevenue);
  EXPECT_FALSE(data.days[1].margin);
  // 3.7 is cut to 3, not rounded to 4.
  EXPECT_EQ(data.days[1].portions, 3);
  // 3 March has zero portions and no recipe costs, so no profit per portion can be formed.
  EXPECT_FALSE(data.days[0].profitPerPortion);
  EXPECT_DOUBLE_EQ(*data.days[2].margin, 0.5);
  // The lists of both periods are joined, and "b", which stands in both, appears once.
  EXPECT_EQ(data.failedCostCenters, (std::vector<std::string>{"a", "b", "c"}));
  // Four entries shrink to two: c1 for 2026-02 occurs in both periods and the current one, with 3
  // attempts, is kept, while the text "skip" is passed over without an error.
  ASSERT_EQ(data.failures.size(), 2u);
  EXPECT_EQ(data.failures[0].attempts, 3);
  // A retryAt of 0 reads as no retry time, not as the start of the epoch.
  EXPECT_FALSE(data.failures[0].retryAt);
  EXPECT_EQ(data.failures[1].reason, "x");
  // The entry names no stage, so this is the fallback.
  EXPECT_EQ(data.failures[1].stage, "calculation");
  EXPECT_EQ(data.calculatedAt->millisecondsSinceEpoch(), 1772442000000);
  EXPECT_EQ(data.costCenters[0].label(), "12 - Mensa");
  // The second cost centre has neither number nor name, and its label is then empty, without a
  // stray dash.
  EXPECT_EQ(data.costCenters[1].label(), "");
  EXPECT_TRUE(data.provisionalRevenue);
  EXPECT_FALSE(data.publishedRecipePrices);
  // The previous period has no dirtyPeriods or failedPeriods at all, and missing counts do not
  // make the data stale.
  EXPECT_FALSE(data.stale);
  EXPECT_EQ(data.estimatedCostPortions, 0);
}

TEST_F(ManagementDashboardTest, EstimatedTotalsAndStaleness) {
  Json map = reply();
  // The new totals have no recipeCosts, so the margin falls back on the estimate: (250 - 50) / 250
  // = 0.8.
  map["current"]["totals"] = Json::parse(
      R"({"netRevenue":250,"portions":100,"estimatedRecipeCosts":50,"costEstimateBasis":"avg","estimatedCostPortions":7.9})");
  map["previous"]["partial"] = false;
  map["previous"]["dirtyPeriods"] = 2;
  map["previous"]["failedPeriods"] = 1;
  auto data = ManagementDashboardData::fromMap(map);
  EXPECT_TRUE(data.isEstimated);
  EXPECT_DOUBLE_EQ(*data.margin, 0.8);
  // Both periods have a margin, but an estimated one is not set against the previous period's
  // actual one. Revenue is not estimated and keeps its trend.
  EXPECT_FALSE(data.marginTrend);
  EXPECT_TRUE(data.revenueTrend);
  // The current period reports 0 for both counts, so those of the previous period alone raise
  // these flags.
  EXPECT_TRUE(data.stale);
  EXPECT_TRUE(data.hasFailedPeriods);
  EXPECT_EQ(data.estimatedCostPortions, 7);

  map["current"]["partial"] = true;
  map["previous"]["totals"]["netRevenue"] = 0;
  data = ManagementDashboardData::fromMap(map);
  EXPECT_FALSE(data.revenueTrend);
  // The previous portions are still 80, so only the partial current period can remove this trend.
  // The revenue trend also lacks a usable base, its previous value being 0.
  EXPECT_FALSE(data.portionsTrend);
}

TEST_F(ManagementDashboardTest, RejectionsCarryTheirMessages) {
  struct Case {
    const char* name;
    // Applied to a fresh reply, so that one case cannot influence the next.
    std::function<void(Json&)> change;
    const char* message;  // nullptr: a type error
  } cases[] = {
      {"version 2", [](Json& m) { m["schemaVersion"] = 2; }, "Unsupported dashboard response"},
      {"version text", [](Json& m) { m["schemaVersion"] = "1"; }, "Unsupported dashboard response"},
      {"no previous", [](Json& m) { m.erase("previous"); }, "Invalid dashboard object"},
      {"day text", [](Json& m) { m["current"]["days"][0]["netRevenue"] = "12.5"; },
       "Invalid dashboard number"},
      {"day not a map", [](Json& m) { m["current"]["days"][0] = 1; }, "Invalid dashboard object"},
      {"no days", [](Json& m) { m["current"].erase("days"); }, "Invalid dashboard list"},
      {"failures map", [](Json& m) { m["current"]["failures"] = Json::object(); },
       "Invalid dashboard list"},
      {"cost centre id", [](Json& m) { m["costCenters"][0].erase("id"); }, nullptr},
      {"failed centres", [](Json& m) { m["current"]["failedCostCenters"] = "a"; }, nullptr},
      {"from number", [](Json& m) { m["from"] = 5; }, nullptr},
      {"bad progress", [](Json& m) { m["progress"] = Json::parse(R"({"requestId":""})"); },
       "Missing reporting request ID"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json map = reply();
    c.change(map);
    if (c.message == nullptr) {
      EXPECT_THROW(ManagementDashboardData::fromMap(map), TypeError);
      continue;
    }
    // EXPECT_THROW would check the type alone; catching the exception lets the message be compared
    // as well.
    try {
      ManagementDashboardData::fromMap(map);
      ADD_FAILURE() << "accepted";
    } catch (const FormatException& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  Json map = reply();
  // The version is compared as a number, so 1.0 passes although the text "1" is refused above.
  map["schemaVersion"] = 1.0;
  EXPECT_NO_THROW(ManagementDashboardData::fromMap(map));
  // Text is the right type here, so an unreadable date is a FormatException, where the number 5
  // was a TypeError.
  map["from"] = "not a date";
  EXPECT_THROW(ManagementDashboardData::fromMap(map), FormatException);
}

TEST(ManagementDashboardProgressTest, CountsMustAddUp) {
  auto progress = ManagementDashboardProgress::fromMap(Json::parse(
      R"({"requestId":"r","sequence":1,"total":10,"completed":7,"failed":1,"pending":2,"finished":false})"));
  // Failed items count as done: (7 + 1) / 10.
  EXPECT_DOUBLE_EQ(progress.fraction(), 0.8);
  // With a total of 0 the fraction is 1.0, which avoids dividing 0 by 0.
  EXPECT_DOUBLE_EQ(
      ManagementDashboardProgress::fromMap(
          Json::parse(
              R"({"requestId":"r","sequence":0,"total":0,"completed":0,"failed":0,"pending":0,"finished":true})"))
          .fraction(),
      1.0);
  // The checks have an order that the messages reveal: an empty request ID is reported before the
  // absent counts, and a bad count before the sum. A report is inconsistent if it is finished with
  // 2 pending, if 7 + 1 + 2 misses the total of 11, or if "finished" is absent. Counts must be
  // whole JSON numbers, so 2.0 is refused.
  struct Case {
    const char* map;
    const char* message;
  } cases[] = {
      {R"({"requestId":"r","sequence":1,"total":10,"completed":7,"failed":1,"pending":2,"finished":true})",
       "Inconsistent reporting progress"},
      {R"({"requestId":"r","sequence":1,"total":11,"completed":7,"failed":1,"pending":2,"finished":false})",
       "Inconsistent reporting progress"},
      {R"({"requestId":"r","sequence":1,"total":10,"completed":7,"failed":1,"pending":2})",
       "Inconsistent reporting progress"},
      {R"({"requestId":"","sequence":1})", "Missing reporting request ID"},
      {R"({"requestId":"r","sequence":1,"total":10,"completed":7,"failed":1,"pending":2.0,"finished":false})",
       "Invalid reporting progress count"},
      {R"({"requestId":"r","sequence":-1})", "Invalid reporting progress count"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.map);
    try {
      ManagementDashboardProgress::fromMap(Json::parse(c.map));
      ADD_FAILURE() << "accepted";
    } catch (const FormatException& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace mensalo

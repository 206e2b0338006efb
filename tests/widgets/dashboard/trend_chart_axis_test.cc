/*
 * Checks the arithmetic behind the trend chart without opening a window: the value axis computed
 * from the data, the axis labels, and the selection, which is an optional index into the points.
 * The larger tests run a table of inputs through one function, with a trace that names the failing
 * row. In use an axis can pass from computeValueAxis to axisLabelValues and formatAxisLabel, but
 * the label tests take axes written by hand, so a wrong step does not fail them as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "src/widgets/trend_chart_axis.h"

namespace mensalo {
namespace {

// The name and colour are the same for each series made here, so two of them differ in their
// values alone.
ChartSeries series(std::vector<std::optional<double>> values) {
  return ChartSeries{"s", Color(0xFF000000), std::move(values), {}};
}

// The expected ends are whole multiples of the step and take in zero. With a step of 50, -30 goes
// down to -50 and 70 goes up to 100; a lone 250 gives 0 to 300. Data without any extent still gets
// 0 to 1, so the range is not zero.
struct AxisCase {
  const char* name;
  std::vector<ChartSeries> series;
  bool currency;
  double min, max, step;
  bool compact;
};

TEST(TrendChartAxis, StepsAndEndsFromTheData) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<AxisCase> cases = {
      {"0 to 950", {series({0.0, 475.0, 950.0})}, true, 0, 1000, 500, false},
      {"-30 to 70", {series({-30.0, 70.0})}, true, -50, 100, 50, false},
      {"all zero", {series({0.0, 0.0})}, true, 0, 1, 1, false},
      {"no values", {}, false, 0, 1, 1, false},
      {"one value", {series({250.0})}, true, 0, 300, 100, false},
      {"one negative value", {series({-250.0})}, true, -300, 0, 100, false},
      {"negatives only", {series({-120.0, -80.0})}, true, -150, 0, 50, false},
      {"1.2 million", {series({0.0, 1200000.0})}, true, 0, 1500000, 500000, true},
      {"below a million", {series({0.0, 800000.0})}, true, 0, 800000, 200000, false},
      {"far below", {series({0.0, 999.0})}, true, 0, 1000, 500, false},
      {"cents: the euro minimum step", {series({0.0, 0.02})}, true, 0, 0.01 * 2, 0.01, false},
      {"counts: at least one", {series({0.0, 2.0})}, false, 0, 2, 1, false},
      {"gaps and non-finite values ignored",
       {series({std::nullopt, nan, inf, 40.0})},
       false,
       0,
       40,
       10,
       false},
      {"several series share one axis",
       {series({0.0, 10.0}), series({-7.0})},
       false,
       -10,
       10,
       5,
       false},
  };
  for (const AxisCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ValueAxis axis = computeValueAxis(c.series, c.currency);
    // Multiples of 0.01 have no exact binary form, so the numbers are compared within 1e-9.
    EXPECT_NEAR(axis.min, c.min, 1e-9);
    EXPECT_NEAR(axis.max, c.max, 1e-9);
    EXPECT_NEAR(axis.step, c.step, 1e-9);
    EXPECT_EQ(axis.compact, c.compact);
  }
}

TEST(TrendChartAxis, LabelValuesEndHalfAStepAboveTheMaximum) {
  EXPECT_EQ(axisLabelValues({-50, 100, 50, false}), (std::vector<double>{-50, 0, 50, 100}));
  // Three steps of 0.1 come to slightly more than 0.3 in binary. A loop that stopped at the
  // maximum itself would drop the fourth label; stopping at 0.35 keeps it and still leaves out
  // 0.4.
  EXPECT_EQ(axisLabelValues({0, 0.3, 0.1, false}).size(), 4u);
  // Adding a step of zero would not get any nearer to the end, so such an axis has no labels.
  EXPECT_TRUE(axisLabelValues({0, 1, 0, false}).empty());
}

TEST(TrendChartAxis, LabelsInTheirForms) {
  const ValueAxis euros{0, 1000, 500, false};
  // A step of 500 shows whole euros, while the step of 0.01 below shows cents. The space before
  // the sign is a non-breaking one.
  EXPECT_EQ(formatAxisLabel(500, euros, true, "de"), "500\u00A0€");
  const ValueAxis cents{0, 0.02, 0.01, false};
  EXPECT_EQ(formatAxisLabel(0.01, cents, true, "de"), "0,01\u00A0€");
  const ValueAxis millions{0, 1500000, 500000, true};
  EXPECT_EQ(formatAxisLabel(1500000, millions, true, "de"), "1,5\u00A0Mio.\u00A0€");
  EXPECT_EQ(formatAxisLabel(1500000, millions, false, "de"), "1,5\u00A0Mio.");
  const ValueAxis counts{0, 2000, 1000, false};
  EXPECT_EQ(formatAxisLabel(2000, counts, false, "de"), "2.000");
  EXPECT_EQ(formatAxisLabel(2000, counts, false, "en"), "2,000");
}

TEST(TrendChartAxis, AValueIsNoneBeyondTheListOrWhenNotFinite) {
  const ChartSeries s = series({1.0, std::nullopt, std::numeric_limits<double>::infinity()});
  EXPECT_EQ(seriesValue(s, 0), 1.0);
  EXPECT_EQ(seriesValue(s, 1), std::nullopt);
  EXPECT_EQ(seriesValue(s, 2), std::nullopt);
  EXPECT_EQ(seriesValue(s, 3), std::nullopt);
  EXPECT_EQ(seriesValue(s, -1), std::nullopt);
}

struct SelectionCase {
  double x, boxWidth, axisWidth;
  int count;
  std::optional<int> index;
};

// The share of the plot left of the pointer, times count - 1, is rounded to an index. At x 122
// that is 50 / 400 * 4 = 0.5, which gives 1; at 121 it is 0.49, which gives 0.
TEST(TrendChartSelection, ThePointerIsMeasuredOverThePlot) {
  const std::vector<SelectionCase> cases = {
      {72, 472, 72, 5, 0},   // the plot's left edge
      {472, 472, 72, 5, 4},  // its right edge
      {272, 472, 72, 5, 2},  // the middle
      {122, 472, 72, 5, 1},  // exactly half way to the second point: away from zero
      {121, 472, 72, 5, 0},
      {10, 472, 72, 5, 0},              // over the labels: the first point
      {300, 472, 72, 1, 0},             // a single point
      {500, 472, 72, 5, std::nullopt},  // outside the box
      {-1, 472, 72, 5, std::nullopt},
      {100, 472, 72, 0, std::nullopt},  // no points
      // Boxes not wider than their labels select nothing.
      {0, 0, 72, 5, std::nullopt},
      {25, 50, 72, 5, std::nullopt},
      {36, 72, 72, 5, std::nullopt},
      {36, 72, 72, 1, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("x " + std::to_string(c.x) + " box " + std::to_string(c.boxWidth) + " n " +
                 std::to_string(c.count));
    EXPECT_EQ(selectionIndexAt(c.x, c.boxWidth, c.axisWidth, c.count), c.index);
  }
}

TEST(TrendChartSelection, ArrowKeysStepAndStopAtTheEnds) {
  EXPECT_EQ(steppedSelection(std::nullopt, 1, 5), 0);  // Right with none selected
  EXPECT_EQ(steppedSelection(std::nullopt, -1, 5), 0);
  EXPECT_EQ(steppedSelection(0, -1, 5), 0);  // Left at the first point
  EXPECT_EQ(steppedSelection(3, 1, 5), 4);
  EXPECT_EQ(steppedSelection(4, 1, 5), 4);
  // An index left over from a longer list is brought back into range: 9 - 1 = 8 becomes 4, the
  // last of five.
  EXPECT_EQ(steppedSelection(9, -1, 5), 4);
}

TEST(TrendChartSelection, BottomLabelsAtTheEndsAndTheMiddle) {
  EXPECT_EQ(bottomLabelIndices(0), (std::vector<int>{}));
  EXPECT_EQ(bottomLabelIndices(1), (std::vector<int>{0}));
  EXPECT_EQ(bottomLabelIndices(2), (std::vector<int>{0, 1}));
  EXPECT_EQ(bottomLabelIndices(5), (std::vector<int>{0, 2, 4}));
  // The middle of an even count is the later of the two candidates: 183, not 182. With two points
  // it coincides with the last, and is listed once.
  EXPECT_EQ(bottomLabelIndices(366), (std::vector<int>{0, 183, 365}));
}

struct BoxCase {
  double areaWidth;
  int selected, count;
  double scale;
  double left, width;
};

// The box is centred on its point, then kept 8 from either side. For index 0, 72 - 140 = -68
// becomes 8. In an area of 10 the width 10 - 16 is raised to 0, and the left margin of 8 wins over
// the right-hand limit of 2.
TEST(TrendChartSelection, TheValueBoxStaysInsideAndNeverGoesNegative) {
  const std::vector<BoxCase> cases = {
      {800, 2, 5, 1, 72 + 728 * 0.5 - 140, 280},
      {800, 0, 5, 1, 8, 280},                     // clamped at the start
      {800, 4, 5, 1, 800 - 280 - 8, 280},         // and at the end
      {800, 0, 1, 1, 72 + 728 * 0.5 - 140, 280},  // one point: centred over the plot
      {200, 1, 3, 1, 8, 184},                     // narrow: the area less 16
      {200, 1, 3, 2, 8, 184},
      {800, 2, 5, 1.5, 72 + 728 * 0.5 - 210, 420},
      {72, 0, 5, 1, 8, 56},
      {50, 3, 5, 1, 8, 34},
      {0, 0, 5, 1, 8, 0},
      {10, 4, 5, 1, 8, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("area " + std::to_string(c.areaWidth) + " index " + std::to_string(c.selected));
    const ValueBoxPlacement p = valueBoxPlacement(c.areaWidth, 72, c.selected, c.count, c.scale);
    EXPECT_NEAR(p.left, c.left, 1e-9);
    EXPECT_NEAR(p.width, c.width, 1e-9);
    EXPECT_GE(p.width, 0);
  }
}

TEST(TrendChartSelection, SameInputKeepsTheSelection) {
  const std::vector<ChartSeries> a = {series({1.0, 2.0})};
  std::vector<ChartSeries> b = a;
  b[0].color = Color(0xFF00FF00);
  EXPECT_TRUE(sameChartInput(a, b));  // a colour is no new data
  b[0].values[1] = 3.0;
  EXPECT_FALSE(sameChartInput(a, b));
  // Copying again undoes the changed value, so the name is the one difference that can matter.
  b = a;
  b[0].name = "t";
  EXPECT_FALSE(sameChartInput(a, b));
  EXPECT_FALSE(sameChartInput(a, {}));
}

}  // namespace
}  // namespace mensalo

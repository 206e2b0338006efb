#pragma once

#include <optional>
#include <string>
#include <vector>

#include "src/themes/color.h"

namespace mensalo {

// One line of a trend chart: a value (or a gap) per chart point, in point order.
struct ChartSeries {
  std::string name;
  Color color;
  std::vector<std::optional<double>> values;
  // One flag per point, or empty when the series has no estimates.
  std::vector<bool> estimated;
  bool operator==(const ChartSeries&) const = default;
};

// The value axis of a chart: its ends, the step of its grid lines and labels, and whether the
// labels take the compact form.
struct ValueAxis {
  double min = 0;
  double max = 1;
  double step = 1;
  bool compact = false;
};

// From every present, finite value of all series; the axis always holds 0. Steps are 1, 2, 5 or
// 10 times a power of ten, at least a cent for euros and one for counts.
ValueAxis computeValueAxis(const std::vector<ChartSeries>& series, bool currency);

// The label values from the axis minimum upwards in steps, while not beyond max + step / 2.
std::vector<double> axisLabelValues(const ValueAxis& axis);

// A label of the value axis in the language: compact from a million on, else euros with 0 or 2
// decimals (by the step) or the decimal pattern.
std::string formatAxisLabel(double value, const ValueAxis& axis, bool currency,
                            const std::string& languageCode);

// The value at a point: none beyond the list and for missing, infinite or NaN values.
std::optional<double> seriesValue(const ChartSeries& series, int index);

// The point under a pointer at x in a plot box of boxWidth whose first axisWidth pixels hold
// the axis labels: over the labels the first point. None without points, outside the box and
// when the box is not wider than its labels (there is no plot to measure over).
std::optional<int> selectionIndexAt(double x, double boxWidth, double axisWidth, int count);

// The selection after an arrow key: -1 for Left, +1 for Right; with none selected the first.
int steppedSelection(std::optional<int> selected, int direction, int count);

// The bottom labels' point indices: first, middle (more than two points) and last.
std::vector<int> bottomLabelIndices(int count);

// Where the floating value box stands over a drawing area: its left edge and width. The width
// is never negative.
struct ValueBoxPlacement {
  double left = 0;
  double width = 0;
};
ValueBoxPlacement valueBoxPlacement(double areaWidth, double axisWidth, int selected, int count,
                                    double textScale);

// Whether two charts' inputs show the same lines, so that a selection may stay.
bool sameChartInput(const std::vector<ChartSeries>& a, const std::vector<ChartSeries>& b);

}  // namespace mensalo

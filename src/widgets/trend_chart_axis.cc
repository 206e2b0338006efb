/*
 * Does the arithmetic and label text of a chart without touching a widget or keeping state.
 * computeValueAxis turns the series into a ValueAxis, which axisLabelValues steps through and
 * formatAxisLabel reads to choose a number format. The other functions mostly map pointer
 * positions, key steps and a selected point to indices or pixels over evenly spaced points.
 */
#include "src/widgets/trend_chart_axis.h"

#include <algorithm>
#include <cmath>

#include "src/extensions/number_format.h"

namespace mensalo {

namespace {

// Floating-point quotients such as 0.3 / 0.1 land a hair beside the whole number they mean.
constexpr double kTolerance = 1e-9;

}  // namespace

ValueAxis computeValueAxis(const std::vector<ChartSeries>& series, bool currency) {
  double low = 0, high = 0;
  for (const ChartSeries& s : series) {
    for (const auto& v : s.values) {
      if (!v || !std::isfinite(*v)) continue;
      low = std::min(low, *v);
      high = std::max(high, *v);
    }
  }
  // Aims at about four steps: values from 0 to 230 give a rough step of 57.5, a magnitude of 10
  // and a step of 100, so the axis ends at 300. Without a range 1 stands in, as the logarithm of 0
  // is not finite.
  const double rough = high != low ? (high - low) / 4 : 1;
  const double magnitude = std::pow(10.0, std::floor(std::log(rough) / std::log(10.0)));
  double step = 10 * magnitude;
  for (double factor : {1.0, 2.0, 5.0, 10.0}) {
    if (factor * magnitude >= rough) {
      step = factor * magnitude;
      break;
    }
  }
  step = std::max(step, currency ? 0.01 : 1.0);
  ValueAxis axis;
  axis.step = step;
  axis.min = std::floor(low / step + kTolerance) * step;
  axis.max = std::max(axis.min + step, std::ceil(high / step - kTolerance) * step);
  // Judged by the axis ends, not the data: values up to 900000 get an axis to 1000000 and so
  // compact labels.
  axis.compact = std::max(std::abs(axis.min), std::abs(axis.max)) >= 1000000;
  return axis;
}

std::vector<double> axisLabelValues(const ValueAxis& axis) {
  std::vector<double> values;
  // Written as a negation so that NaN is refused too; a step of 0 would never end the loop.
  if (!(axis.step > 0)) return values;
  for (int i = 0;; ++i) {
    // Multiplying avoids the drift of adding the step again and again.
    const double v = axis.min + i * axis.step;
    if (v > axis.max + axis.step / 2) break;
    values.push_back(std::abs(v) < axis.step * kTolerance ? 0 : v);
  }
  return values;
}

std::string formatAxisLabel(double value, const ValueAxis& axis, bool currency,
                            const std::string& languageCode) {
  if (currency) {
    if (axis.compact) return formatCompactEuro(value, languageCode);
    return formatEuro(value, axis.step >= 1 ? 0 : 2, languageCode);
  }
  if (axis.compact) return formatCompactNumber(value, languageCode);
  return formatDecimal(value, languageCode);
}

std::optional<double> seriesValue(const ChartSeries& series, int index) {
  if (index < 0 || index >= static_cast<int>(series.values.size())) return std::nullopt;
  const auto& v = series.values[static_cast<std::size_t>(index)];
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

std::optional<int> selectionIndexAt(double x, double boxWidth, double axisWidth, int count) {
  if (count <= 0 || !(boxWidth > 0) || x < 0 || x > boxWidth) return std::nullopt;
  const double plotWidth = boxWidth - axisWidth;
  if (!(plotWidth > 0)) return std::nullopt;
  // With a box of 472, labels of 72 and 5 points, x = 272 gives 2; x = 0 gives -0.72, which rounds
  // to -1 and is clamped to 0.
  const double at = (x - axisWidth) / plotWidth * (count - 1);
  const long index = std::lround(at);  // halves away from zero
  return static_cast<int>(std::clamp<long>(index, 0, count - 1));
}

int steppedSelection(std::optional<int> selected, int direction, int count) {
  if (count <= 0) return 0;
  const int next = selected ? *selected + direction : 0;
  return std::clamp(next, 0, count - 1);
}

std::vector<int> bottomLabelIndices(int count) {
  std::vector<int> indices;
  if (count <= 0) return indices;
  indices.push_back(0);
  if (count > 2) indices.push_back(count / 2);
  if (count > 1) indices.push_back(count - 1);
  return indices;
}

ValueBoxPlacement valueBoxPlacement(double areaWidth, double axisWidth, int selected, int count,
                                    double textScale) {
  ValueBoxPlacement p;
  p.width = std::max(0.0, std::min(280.0 * textScale, areaWidth - 16));
  const double f = count > 1 ? static_cast<double>(selected) / (count - 1) : 0.5;
  const double left = axisWidth + (areaWidth - axisWidth) * f - p.width / 2;
  // For the last point in an area of 400 at text scale 1, the box of 280 would start at 260 and is
  // moved to 112. The inner max keeps the upper bound from falling below 8, which std::clamp
  // requires.
  p.left = std::clamp(left, 8.0, std::max(8.0, areaWidth - p.width - 8));
  return p;
}

bool sameChartInput(const std::vector<ChartSeries>& a, const std::vector<ChartSeries>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Values are compared exactly, and NaN differs from itself, so a series holding one counts as
    // changed.
    if (a[i].name != b[i].name || a[i].values != b[i].values) return false;
  }
  return true;
}

}  // namespace mensalo

#pragma once

#include <date/date.h>
#include <gtkmm/box.h>
#include <pangomm/layout.h>

#include <optional>
#include <string>
#include <vector>

#include "src/widgets/trend_chart_axis.h"

namespace Gtk {
class DrawingArea;
class Label;
class Overlay;
}  // namespace Gtk

namespace mensalo {

struct Theme;
class WrapBox;

// What a trend chart shows: one date per point and the series over them.
struct TrendChartInput {
  // The unit heading above the chart ("Euro").
  std::string title;
  // What assistive technology reads for the drawing.
  std::string semanticDescription;
  std::vector<date::year_month_day> dates;
  std::vector<ChartSeries> series;
  // Euro amounts, else counts.
  bool currency = false;
  bool operator==(const TrendChartInput&) const = default;
};

// Daily values as lines over a shared time axis, drawn with Cairo: a value axis chosen from the
// data, a legend, grid lines, and a day selected by pointer or arrow keys whose values of every
// series stand in a floating box.
class TrendChart : public Gtk::Box {
 public:
  static constexpr double kLineWidth = 3;
  static constexpr double kDotRadius = 3;
  static constexpr double kSelectedDotRadius = 5;
  static constexpr int kAreaHeight = 240;
  // The plot keeps this much room at its top and end, so that the outer dots are not cut.
  static constexpr double kTopInset = 6;
  static constexpr double kEndInset = 6;

  TrendChart();
  ~TrendChart() override;

  // New input keeps the selection only when the dates and every series' name and values are the
  // same.
  void setInput(TrendChartInput input);
  const TrendChartInput& input() const { return input_; }

  std::optional<int> selectedIndex() const { return selected_; }
  // Selects a point (clamped to the points) or nothing.
  void select(std::optional<int> index);
  // Selects the point under a position of the drawing area.
  void selectAt(double x, double y);

  const ValueAxis& valueAxis() const { return axis_; }
  // The width reserved for the value axis labels; the plot starts there.
  double reservedAxisWidth() const { return axisWidth_; }
  // The plot box (the drawing area less its end inset): what the selection measures over.
  double boxWidth() const;
  Gtk::Widget& drawingArea();
  // The floating value box; shown while a point is selected.
  Gtk::Widget& valueBox();

  // Paints the drawing area's content (grid, labels, lines, dots, selection) into a context of
  // that size, as a redraw does.
  void paint(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height);

 private:
  class Plot;
  struct LabelLayout {
    double value = 0;
    Glib::RefPtr<Pango::Layout> layout;
  };

  void restyle();
  // Measures the labels again: for new input, a new theme or language, or another text scale.
  void relayout();
  void rebuildLegend(const Theme& theme);
  void updateValueBox();
  void placeValueBox();
  std::string language() const;
  bool onKey(GdkEventKey* event);
  // The series' names and the days they span.
  std::string overview() const;
  // The drawing's accessible description: the overview, or the chosen day's values.
  void describe();

  TrendChartInput input_;
  ValueAxis axis_;
  std::optional<int> selected_;
  double axisWidth_ = 72;
  double scale_ = 1;
  std::vector<LabelLayout> axisLabels_;
  std::vector<std::pair<int, Glib::RefPtr<Pango::Layout>>> bottomLabels_;
  std::optional<guint> heldKey_;
  std::string selectionText_;

  Gtk::Label* title_ = nullptr;
  WrapBox* legend_ = nullptr;
  Gtk::Overlay* overlay_ = nullptr;
  Plot* plot_ = nullptr;
  Gtk::Box* box_ = nullptr;
  Gtk::Label* boxDate_ = nullptr;
  Gtk::Box* boxRows_ = nullptr;
  sigc::connection themeChanged_;
};

}  // namespace mensalo

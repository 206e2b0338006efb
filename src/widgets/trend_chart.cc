/*
 * Draws a line chart with a title, a legend and a floating box that lists the values of the
 * selected day. New data enters through setInput() and passes through restyle() and relayout(),
 * which cache the scale, the value axis and the label layouts; paint() only reads these, so
 * whatever affects them must go through relayout() first. Pointer, touch and keys all end in
 * select(), which refreshes the value box, the accessible description and the drawing. The value
 * box and the drawing share axisWidth_ and the same right inset, which keeps them aligned.
 */
#include "src/widgets/trend_chart.h"

#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <algorithm>
#include <cmath>

#include "src/extensions/date_format.h"
#include "src/extensions/display_language.h"
#include "src/extensions/label_value.h"
#include "src/extensions/number_format.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/widgets/rounded_rect.h"
#include "src/widgets/text_layout.h"
#include "src/widgets/widget_theme.h"
#include "src/widgets/wrap_box.h"

namespace mensalo {

namespace {

constexpr double kLegendBarWidth = 18;
constexpr double kLegendBarHeight = 4;
constexpr double kLabelGap = 8;
constexpr double kValueBoxTop = 8;
// The corners of a unit octagon.
constexpr double kOctagon[8][2] = {
    {1, 0},  {0.70710678, 0.70710678},   {0, 1},  {-0.70710678, 0.70710678},
    {-1, 0}, {-0.70710678, -0.70710678}, {0, -1}, {0.70710678, -0.70710678}};

// Sets role and name together, so a caller that only changes the name passes the role again. A
// widget without an accessible object is skipped.
void setAccessible(Gtk::Widget& widget, AtkRole role, const std::string& name) {
  if (AtkObject* accessible = gtk_widget_get_accessible(widget.gobj())) {
    atk_object_set_role(accessible, role);
    atk_object_set_name(accessible, name.c_str());
  }
}

void setAccessibleDescription(Gtk::Widget& widget, const std::string& description) {
  if (AtkObject* accessible = gtk_widget_get_accessible(widget.gobj())) {
    atk_object_set_description(accessible, description.c_str());
  }
}

// A filled shape of fixed size in one colour: the legend's bar and the value box's dot.
class ColorMark : public Gtk::DrawingArea {
 public:
  // on_draw() fills the whole allocation, so the centred alignment is what keeps the mark at its
  // requested size in a taller row.
  ColorMark(Color color, int width, int height, bool round) : color_(color), round_(round) {
    set_size_request(width, height);
    set_valign(Gtk::ALIGN_CENTER);
    set_halign(Gtk::ALIGN_CENTER);
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double w = get_allocated_width(), h = get_allocated_height();
    setSourceColor(cr, color_);
    if (round_) {
      // An 8 by 8 mark gives a circle of radius 4 around (4, 4).
      cr->arc(w / 2, h / 2, std::min(w, h) / 2, 0, 2 * M_PI);
    } else {
      cr->rectangle(0, 0, w, h);
    }
    cr->fill();
    return true;
  }

 private:
  Color color_;
  bool round_;
};

// One entry of the legend: a short bar in the series' colour before its name.
class ChartLegend : public Gtk::Box {
 public:
  ChartLegend(Color color, const std::string& text, const Theme& theme)
      : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 6) {
    pack_start(*Gtk::make_managed<ColorMark>(color, kLegendBarWidth, kLegendBarHeight, false),
               false, false);
    pack_start(
        *makeStyledLabel(text, theme.textTheme.labelMedium, theme, theme.colorScheme.onSurface),
        false, false);
  }
};

// The floating box's surface: raised, rounded, outlined.
class ValueBoxSurface : public Gtk::Box {
 public:
  ValueBoxSurface() : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8) {
    set_app_paintable(true);
    property_margin() = 0;
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const ColorScheme& s = WidgetTheme::current().colorScheme;
    const double w = get_allocated_width(), h = get_allocated_height();
    // The half-pixel inset puts the 1 px outline on whole pixels: at a width of 100 the path runs
    // from 0.5 to 99.5 and the stroke covers 0 to 100.
    roundedRectPath(cr, 0.5, 0.5, w - 1, h - 1, 6);
    setSourceColor(cr, s.surfaceContainerHighest);
    // Keeps the path, which the outline below uses again.
    cr->fill_preserve();
    setSourceColor(cr, s.outlineVariant);
    cr->set_line_width(1);
    cr->stroke();
    // The base class draws the children, so it comes last; otherwise the surface would cover them.
    return Gtk::Box::on_draw(cr);
  }
};

}  // namespace

// The drawing area: takes the pointer on its whole rectangle and the keyboard focus.
class TrendChart::Plot : public Gtk::DrawingArea {
 public:
  explicit Plot(TrendChart& chart) : chart_(chart) {
    set_can_focus(true);
    // A drawing area does not get these events by default, and the handlers below depend on them.
    add_events(Gdk::POINTER_MOTION_MASK | Gdk::LEAVE_NOTIFY_MASK | Gdk::BUTTON_PRESS_MASK |
               Gdk::BUTTON_RELEASE_MASK | Gdk::KEY_PRESS_MASK | Gdk::KEY_RELEASE_MASK |
               Gdk::TOUCH_MASK);
    set_hexpand(true);
    // A finger that lifts is a tap: it takes the focus; touching and dragging select.
    signal_touch_event().connect([this](GdkEventTouch* event) {
      if (event->type == GDK_TOUCH_END) grab_focus();
      // Begin, update and end of a touch all select; a cancelled one leaves the selection as it
      // is.
      if (event->type != GDK_TOUCH_CANCEL) chart_.selectAt(event->x, event->y);
      return true;
    });
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    chart_.paint(cr, get_allocated_width(), get_allocated_height());
    if (has_focus()) {
      const ColorScheme& s = WidgetTheme::current().colorScheme;
      // Inset by 1 so that the 2 px ring lies fully inside the area, over the finished chart.
      roundedRectPath(cr, 1, 1, get_allocated_width() - 2, get_allocated_height() - 2, 4);
      setSourceColor(cr, s.primary);
      cr->set_line_width(2);
      cr->stroke();
    }
    return true;
  }
  void on_realize() override {
    // The window exists only after the base call, and the cursor is set on that window.
    Gtk::DrawingArea::on_realize();
    get_window()->set_cursor(Gdk::Cursor::create(get_display(), "crosshair"));
  }
  bool on_motion_notify_event(GdkEventMotion* event) override {
    chart_.selectAt(event->x, event->y);
    return true;
  }
  bool on_leave_notify_event(GdkEventCrossing* event) override {
    // A press grabs the pointer; leaving into the grab is no leave of the chart.
    if (event->mode == GDK_CROSSING_NORMAL) chart_.select(std::nullopt);
    return false;
  }
  // Takes the press, so that parent widgets do not get it; focus and selection follow on release.
  bool on_button_press_event(GdkEventButton*) override { return true; }
  bool on_button_release_event(GdkEventButton* event) override {
    grab_focus();
    chart_.selectAt(event->x, event->y);
    return true;
  }
  bool on_key_press_event(GdkEventKey* event) override { return chart_.onKey(event); }
  bool on_key_release_event(GdkEventKey* event) override {
    // Only the release of the remembered key clears it: with Left held and then Right pressed,
    // letting go of Left keeps Right marked as held.
    if (chart_.heldKey_ && *chart_.heldKey_ == event->keyval) chart_.heldKey_.reset();
    return false;
  }
  bool on_focus_in_event(GdkEventFocus*) override {
    queue_draw();
    return false;
  }
  bool on_focus_out_event(GdkEventFocus*) override {
    // The release of a held key would go to the widget that now has the focus. Without this reset
    // the next press of that key here would be taken for a repeat.
    chart_.heldKey_.reset();
    queue_draw();
    return false;
  }

 private:
  TrendChart& chart_;
};

TrendChart::TrendChart() : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12) {
  set_name("trend_chart");
  title_ = Gtk::make_managed<Gtk::Label>();
  title_->set_xalign(0);
  title_->set_line_wrap(true);
  pack_start(*title_, false, false);

  legend_ = Gtk::make_managed<WrapBox>(14, 6);
  pack_start(*legend_, false, false);

  overlay_ = Gtk::make_managed<Gtk::Overlay>();
  plot_ = Gtk::make_managed<Plot>(*this);
  plot_->set_name("trend_chart_area");
  overlay_->add(*plot_);

  box_ = Gtk::make_managed<ValueBoxSurface>();
  box_->set_name("management_dashboard_chart_tooltip");
  box_->set_halign(Gtk::ALIGN_START);
  box_->set_valign(Gtk::ALIGN_START);
  // Keeps the show_all() at the end of the constructor from showing an empty box. It also keeps
  // show_all() from reaching the children, hence the separate call on content.
  box_->set_no_show_all(true);
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  content->property_margin() = 8;
  boxDate_ = Gtk::make_managed<Gtk::Label>();
  boxDate_->set_xalign(0);
  boxDate_->set_ellipsize(Pango::ELLIPSIZE_END);
  content->pack_start(*boxDate_, false, false);
  boxRows_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  content->pack_start(*boxRows_, false, false);
  box_->pack_start(*content, true, true);
  content->show_all();
  overlay_->add_overlay(*box_);
  // The box floats over the drawing and lets every pointer event through to it.
  overlay_->set_overlay_pass_through(*box_, true);
  setAccessible(*box_, ATK_ROLE_TOOL_TIP, "");
  pack_start(*overlay_, false, false);

  // Each signal refreshes what depends on it: another screen can change the text scale, another
  // place in the widget tree can change the language, and another size moves the value box.
  signal_screen_changed().connect([this](const Glib::RefPtr<Gdk::Screen>&) { restyle(); });
  signal_hierarchy_changed().connect([this](Gtk::Widget*) { relayout(); });
  plot_->signal_size_allocate().connect([this](Gtk::Allocation&) { placeValueBox(); });
  // sigc does not track the object a lambda captures, so the connection is kept and the destructor
  // has to cut it.
  themeChanged_ = WidgetTheme::signalChanged().connect([this]() { restyle(); });
  restyle();
  show_all();
}

TrendChart::~TrendChart() {
  themeChanged_.disconnect();
}

Gtk::Widget& TrendChart::drawingArea() {
  return *plot_;
}

Gtk::Widget& TrendChart::valueBox() {
  return *box_;
}

// The right end of the plot, measured from the left edge of the area. paint() derives the same
// value from its width, so pointer positions and drawn days match. Before the first allocation it
// is 0.
double TrendChart::boxWidth() const {
  return std::max(0.0, plot_->get_allocated_width() - kEndInset);
}

std::string TrendChart::language() const {
  return displayLanguageOf(*this);
}

void TrendChart::setInput(TrendChartInput input) {
  if (input == input_) return;
  // Has to be worked out before the move replaces input_. The selection survives a change of, say,
  // only the title, but not one of the dates, where the same index could mean another day.
  const bool same = input.dates == input_.dates && sameChartInput(input.series, input_.series);
  input_ = std::move(input);
  if (!same) selected_.reset();
  if (selected_ && *selected_ >= static_cast<int>(input_.dates.size())) selected_.reset();
  // No call of select() is needed: restyle() ends in relayout(), which also brings the value box
  // and the description in line with the selection.
  restyle();
}

void TrendChart::restyle() {
  const Theme& theme = WidgetTheme::current();
  // Comes first, because the area's height and the fonts and widths in relayout() are computed
  // from it.
  scale_ = textScaleFactor(*this);
  title_->set_text(input_.title);
  applyTextStyle(*title_, theme.textTheme.titleMedium, theme, theme.colorScheme.onSurface);
  rebuildLegend(theme);
  // Larger text gets more height: scale 1.5 adds 6 * (18 - 12) = 36 px to kAreaHeight, scale 1
  // adds none. The -1 leaves the width to the container.
  plot_->set_size_request(
      -1, static_cast<int>(std::max<double>(kAreaHeight, kAreaHeight + 6 * (12 * scale_ - 12))));
  setAccessible(*plot_, ATK_ROLE_IMAGE, input_.semanticDescription);
  relayout();
}

void TrendChart::rebuildLegend(const Theme& theme) {
  for (Gtk::Widget* child : legend_->get_children()) {
    legend_->remove(*child);
    delete child;
  }
  for (const ChartSeries& s : input_.series)
    legend_->append(*Gtk::make_managed<ChartLegend>(s.color, s.name, theme));
  // The order matters: show_all() also shows the legend itself, so hiding an empty one has to come
  // after it.
  legend_->show_all();
  legend_->set_visible(!input_.series.empty());
}

// Rebuilds everything that depends on data, language, theme or scale, so that paint() need not
// format or lay out text on each frame.
void TrendChart::relayout() {
  const Theme& theme = WidgetTheme::current();
  const std::string lang = language();
  axis_ = computeValueAxis(input_.series, input_.currency);
  axisWidth_ = 72 * scale_;
  axisLabels_.clear();
  const TextStyle& small = theme.textTheme.labelSmall;
  for (double v : axisLabelValues(axis_)) {
    auto layout =
        layoutFor(*plot_, formatAxisLabel(v, axis_, input_.currency, lang), small, theme, scale_);
    int w = 0, h = 0;
    layout->get_pixel_size(w, h);
    // The axis column starts at 72 px times the scale and grows with its widest label. At scale 1
    // a label of 90 px gives 102: paint() leaves kLabelGap, 8 px, between label and axis, and 4 px
    // remain at the outer edge.
    axisWidth_ = std::max(axisWidth_, w + 12.0);
    axisLabels_.push_back({v, layout});
  }
  bottomLabels_.clear();
  const int n = static_cast<int>(input_.dates.size());
  for (int i : bottomLabelIndices(n)) {
    bottomLabels_.emplace_back(
        i,
        layoutFor(*plot_, formatDaySkeleton(input_.dates[static_cast<std::size_t>(i)], "Md", lang),
                  small, theme, scale_));
  }
  // Needs the new axisWidth_ for its placement, and describe() needs the text it produces, so
  // these calls keep this order.
  updateValueBox();
  describe();
  plot_->queue_draw();
}

// Single entry point for changing the selection by pointer or key. Nothing clears it, and an index
// outside the data is clamped: with 10 days, 12 becomes 9. Without days the selection is always
// cleared.
void TrendChart::select(std::optional<int> index) {
  const int n = static_cast<int>(input_.dates.size());
  if (index) {
    if (n == 0) {
      index.reset();
    } else {
      index = std::clamp(*index, 0, n - 1);
    }
  }
  // Pointer motion within one day arrives here again and again; stopping early saves rebuilding
  // the box each time.
  if (index == selected_) return;
  selected_ = index;
  updateValueBox();
  describe();
  plot_->queue_draw();
}

// Joins the series names with commas and adds the first and last date behind a dot. A single date
// stands without a dash; if names or dates are missing, the other part stands alone.
std::string TrendChart::overview() const {
  std::string names;
  for (const ChartSeries& s : input_.series)
    names += (names.empty() ? "" : ", ") + s.name;
  if (input_.dates.empty()) return names;
  const std::string lang = language();
  std::string range = formatDaySkeleton(input_.dates.front(), "yMMMd", lang);
  if (input_.dates.size() > 1) {
    range += " – " + formatDaySkeleton(input_.dates.back(), "yMMMd", lang);
  }
  return names.empty() ? range : names + " · " + range;
}

void TrendChart::describe() {
  // The chart tells its lines and days; a chosen day (by the arrow keys, as by the pointer)
  // tells its values, so that a screen reader follows the selection.
  setAccessibleDescription(*plot_, selected_ ? selectionText_ : overview());
}

// Points above or below the area are ignored and leave the selection as it is, as does an x for
// which selectionIndexAt() gives no index. Before the plot is realized or has a width, there is
// nothing to hit.
void TrendChart::selectAt(double x, double y) {
  const double w = boxWidth();
  if (!plot_->get_realized() || w <= 0 || input_.dates.empty()) return;
  if (y < 0 || y > plot_->get_allocated_height()) return;
  auto index = selectionIndexAt(x, w, axisWidth_, static_cast<int>(input_.dates.size()));
  if (index) select(index);
}

bool TrendChart::onKey(GdkEventKey* event) {
  const int n = static_cast<int>(input_.dates.size());
  // Returning false passes the key on, so a chart without data does not swallow the arrow keys.
  if (n == 0) return false;
  const guint key = event->keyval;
  const bool handled = key == GDK_KEY_Escape || key == GDK_KEY_Left || key == GDK_KEY_Right ||
                       key == GDK_KEY_KP_Left || key == GDK_KEY_KP_Right;
  if (!handled) return false;
  // A held key repeats its presses without releases in between: only the first one counts.
  if (heldKey_ && *heldKey_ == key) return false;
  // Stays set until the key is released or the plot loses the focus.
  heldKey_ = key;
  if (key == GDK_KEY_Escape) {
    select(std::nullopt);
  } else {
    const int direction = key == GDK_KEY_Left || key == GDK_KEY_KP_Left ? -1 : 1;
    // Left steps by -1 and Right by 1; steppedSelection() gets the current selection, which may be
    // empty, and the number of days.
    select(steppedSelection(selected_, direction, n));
  }
  return true;
}

void TrendChart::updateValueBox() {
  // get_children() returns a vector of its own, so removing inside the loop is fine.
  // Gtk::Box::remove() leaves a managed child alive for reuse, so the delete is what frees it.
  for (Gtk::Widget* child : boxRows_->get_children()) {
    boxRows_->remove(*child);
    delete child;
  }
  if (!selected_ || input_.dates.empty()) {
    box_->hide();
    return;
  }
  const Theme& theme = WidgetTheme::current();
  const std::string lang = language();
  auto l10n = AppLocalizations::of(*this);
  // Within the dates, because select() clamps the index and setInput() drops one that no longer
  // fits.
  const int i = *selected_;
  const std::string dateText =
      formatDaySkeleton(input_.dates[static_cast<std::size_t>(i)], "yMMMd", lang);
  boxDate_->set_text(dateText);
  applyTextStyle(*boxDate_, theme.textTheme.titleSmall, theme, theme.colorScheme.onSurface);
  std::string spoken = dateText;
  for (const ChartSeries& s : input_.series) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->pack_start(*Gtk::make_managed<ColorMark>(s.color, 8, 8, true), false, false);
    auto* name =
        makeStyledLabel(s.name, theme.textTheme.bodySmall, theme, theme.colorScheme.onSurface);
    name->set_xalign(0);
    name->set_ellipsize(Pango::ELLIPSIZE_END);
    row->pack_start(*name, true, true);
    // The dash stays when the series has no value for this day, so each series keeps its row.
    std::string valueText = "–";
    if (auto v = seriesValue(s, i)) {
      valueText = input_.currency ? formatEuro(*v, 2, lang) : formatDecimal(*v, lang);
      // The list of flags may be shorter than the data; a day without a flag counts as not
      // estimated.
      const bool estimated =
          i < static_cast<int>(s.estimated.size()) && s.estimated[static_cast<std::size_t>(i)];
      if (estimated) {
        // Without localizations a plain "ca. " goes before the value, as in "ca. 12".
        valueText =
            l10n ? l10n->screen_management_dashboard_estimate_value(valueText) : "ca. " + valueText;
      }
    }
    // A copy, so that the bold weight does not reach the theme's own style.
    TextStyle strong = theme.textTheme.bodySmall;
    strong.fontWeight = 700;
    auto* value = makeStyledLabel(valueText, strong, theme, theme.colorScheme.onSurface);
    value->set_xalign(1);
    row->pack_end(*value, false, false);
    boxRows_->pack_start(*row, false, false);
    spoken += ", " + labelValue(l10n.get(), s.name, valueText);
  }
  boxRows_->show_all();
  // The box's accessible name is its whole text, so a screen reader hears each new day.
  setAccessible(*box_, ATK_ROLE_TOOL_TIP, spoken);
  // describe() reads this text, so callers run it after this method. When nothing is selected the
  // old text stays here, but describe() does not use it then.
  selectionText_ = spoken;
  box_->show();
  placeValueBox();
}

void TrendChart::placeValueBox() {
  if (!selected_) return;
  const double area = boxWidth();
  ValueBoxPlacement p = valueBoxPlacement(area, axisWidth_, *selected_,
                                          static_cast<int>(input_.dates.size()), scale_);
  const int left = static_cast<int>(std::lround(p.left));
  const int width = static_cast<int>(std::lround(p.width));
  // This also runs while the plot is being allocated its size. Writing only values that differ
  // keeps it from queuing one layout after another.
  if (box_->property_margin_start() != left) box_->property_margin_start() = left;
  if (box_->property_margin_top() != static_cast<int>(kValueBoxTop)) {
    box_->property_margin_top() = static_cast<int>(kValueBoxTop);
  }
  int requested = 0, unused = 0;
  box_->get_size_request(requested, unused);
  // A height of -1 lets the box grow with its rows.
  if (requested != width) box_->set_size_request(width, -1);
}

void TrendChart::paint(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height) {
  const ColorScheme& scheme = WidgetTheme::current().colorScheme;
  const double boxW = std::max(0.0, width - kEndInset);
  // Room for the date labels, which grow with the text scale: 30 px at scale 1, 36 px at 1.5.
  const double bottomReserved = 12 * scale_ + 18;
  const double left = axisWidth_;
  const double top = kTopInset;
  const double bottom = std::max(top, height - bottomReserved);
  const int n = static_cast<int>(input_.dates.size());
  const double span = axis_.max - axis_.min;
  // Turns the axis upside down, since y grows downwards. With an axis from 0 to 100, top 10 and
  // bottom 210, the value 25 lands at 210 - 0.25 * 200 = 160. The division relies on
  // computeValueAxis() giving a maximum above the minimum.
  auto yOf = [&](double v) { return bottom - (v - axis_.min) / span * (bottom - top); };
  auto xOf = [&](int i) {
    // Spreads the days evenly from axis to right end: of 5 days, the second lies at 0.25. A single
    // day goes to the middle, which also avoids dividing by zero.
    const double f = n > 1 ? static_cast<double>(i) / (n - 1) : 0.5;
    return left + f * (boxW - left);
  };

  cr->save();
  // Grid lines at every step, with their labels beside the axis.
  cr->set_line_width(1);
  setSourceColor(cr, scheme.outlineVariant);
  for (const LabelLayout& label : axisLabels_) {
    // No grid line for a label beyond the axis. The half step of tolerance keeps the line at the
    // maximum itself when rounding puts its value slightly higher.
    if (label.value > axis_.max + axis_.step / 2) continue;
    // The added 0.5 centres the 1 px line on one pixel row; on a whole number it would blur over
    // two.
    const double y = std::round(yOf(label.value)) + 0.5;
    cr->move_to(left, y);
    cr->line_to(boxW, y);
  }
  cr->stroke();
  setSourceColor(cr, scheme.onSurface);
  for (const LabelLayout& label : axisLabels_) {
    int w = 0, h = 0;
    label.layout->get_pixel_size(w, h);
    // Centres the label on its line but keeps it inside the area: with height 100 and a label 14
    // px high, y stays between 0 and 86.
    const double y = std::clamp(yOf(label.value) - h / 2.0, 0.0, std::max(0.0, height - h));
    cr->move_to(std::max(0.0, left - kLabelGap - w), y);
    label.layout->show_in_cairo_context(cr);
  }
  for (const auto& [index, layout] : bottomLabels_) {
    int w = 0, h = 0;
    layout->get_pixel_size(w, h);
    // The first and last dates are moved inwards where centring them would cut them off.
    const double x = std::clamp(xOf(index) - w / 2.0, 0.0, std::max(0.0, width - w));
    cr->move_to(x, bottom + kLabelGap);
    layout->show_in_cairo_context(cr);
  }

  if (selected_ && n > 0) {
    const double x = std::round(xOf(*selected_)) + 0.5;
    setSourceColor(cr, scheme.onSurfaceVariant);
    cr->set_line_width(1);
    cr->set_dash(std::vector<double>{4, 4}, 0);
    cr->move_to(x, top);
    cr->line_to(x, bottom);
    cr->stroke();
    // The series lines below use the same context and have to be solid.
    cr->unset_dash();
  }

  // Each line is one path, and its dots are one more, filled at once. At a radius of 3 px an
  // octagon is a circle to the eye, at a fraction of the cost of flattening an arc per dot.
  cr->set_line_join(Cairo::LINE_JOIN_ROUND);
  for (const ChartSeries& s : input_.series) {
    setSourceColor(cr, s.color);
    cr->set_line_width(kLineWidth);
    cr->set_line_cap(Cairo::LINE_CAP_BUTT);
    // Tells whether the last day had a value. A missing day breaks the line instead of being
    // bridged: for 3, none, 5, 6 the path moves to 3, then moves to 5 and draws on to 6. A day
    // between two gaps gets no line, only its dot.
    bool open = false;
    for (int i = 0; i < n; ++i) {
      auto v = seriesValue(s, i);
      if (!v) {
        open = false;
        continue;
      }
      if (open) {
        cr->line_to(xOf(i), yOf(*v));
      } else {
        cr->move_to(xOf(i), yOf(*v));
        open = true;
      }
    }
    cr->stroke();
    for (int i = 0; i < n; ++i) {
      auto v = seriesValue(s, i);
      // The selected day gets its larger dot further down.
      if (!v || (selected_ && *selected_ == i)) continue;
      const double cx = xOf(i), cy = yOf(*v);
      cr->move_to(cx + kDotRadius * kOctagon[0][0], cy + kDotRadius * kOctagon[0][1]);
      for (int k = 1; k < 8; ++k)
        cr->line_to(cx + kDotRadius * kOctagon[k][0], cy + kDotRadius * kOctagon[k][1]);
      // Each octagon is a closed part of one path. All run in the same direction, so overlapping
      // dots stay filled under Cairo's default winding rule.
      cr->close_path();
    }
    cr->fill();
  }
  // Drawn after all series, so that no line crosses the marked values. The stroke clears the path
  // each time, so the next arc starts without a connecting line.
  if (selected_) {
    for (const ChartSeries& s : input_.series) {
      auto v = seriesValue(s, *selected_);
      if (!v) continue;
      cr->arc(xOf(*selected_), yOf(*v), kSelectedDotRadius, 0, 2 * M_PI);
      setSourceColor(cr, s.color);
      cr->fill_preserve();
      setSourceColor(cr, scheme.onSurface);
      cr->set_line_width(2);
      cr->stroke();
    }
  }
  // Gives the caller back its own line width, join and colour; Plot::on_draw() goes on to draw the
  // focus ring.
  cr->restore();
}

}  // namespace mensalo

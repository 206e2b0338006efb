/*
 * Draws a vertical scrollbar for a Gtk::Adjustment and turns presses on it into new scroll values.
 * The adjustment is read into a ScrollPosition, from which PinnedScrollbarGeometry::compute
 * derives the sizes and the thumb's place. Drawing, dragging and arrow steps each ask geometry()
 * afresh, so no layout is stored that could go stale. Input leaves through set_value or the linked
 * callback; the adjustment's signals then lead back to update(), which shows, hides and redraws
 * the parts.
 */
#include "src/widgets/pinned_scrollbar_overlay.h"

#include <gdkmm/cursor.h>
#include <gdkmm/window.h>

#include <algorithm>
#include <cmath>

#include "src/widgets/rounded_rect.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

constexpr double kPart = 10;  // width of buttons and track, height of the buttons
constexpr int kRepeatDelayMs = 350;
constexpr int kRepeatPeriodMs = 60;

Color trackBase(const ColorScheme& scheme) {
  return scheme.surfaceContainerHighest;
}

void setCursor(Gtk::Widget& widget, const char* name) {
  // There is no window before the widget is realized, and then no cursor is set.
  auto window = widget.get_window();
  if (window) window->set_cursor(Gdk::Cursor::create(widget.get_display(), name));
}

}  // namespace

// A null adjustment gives an unmeasured position, so callers that test `measured` first may then
// use the adjustment without a null check.
ScrollPosition ScrollPosition::of(const Glib::RefPtr<Gtk::Adjustment>& adjustment) {
  ScrollPosition p;
  if (!adjustment) return p;
  // A scroll view that was never laid out leaves its adjustment at all zeros.
  p.measured = adjustment->get_upper() > 0 || adjustment->get_page_size() > 0;
  p.minScrollExtent = adjustment->get_lower();
  // Content shorter than the page would give a negative end: upper 300 less page 500 is -200.
  // Raising it to the lower bound keeps the range valid for std::clamp.
  p.maxScrollExtent =
      std::max(p.minScrollExtent, adjustment->get_upper() - adjustment->get_page_size());
  p.pixels = adjustment->get_value();
  p.viewport = adjustment->get_page_size();
  return p;
}

PinnedScrollbarGeometry PinnedScrollbarGeometry::compute(const ScrollPosition& position,
                                                         double availableHeight,
                                                         double linkedMaxScrollExtent,
                                                         std::optional<double> linkedFraction) {
  PinnedScrollbarGeometry g;
  // The view's own extent decides visibility; a linked extent alone does not bring the scrollbar
  // up.
  if (!position.measured || position.maxScrollExtent <= 0) return g;
  g.visible = true;
  const double extent = std::max(position.maxScrollExtent, linkedMaxScrollExtent);
  const double viewport = position.viewport;
  g.trackHeight = std::max(0.0, std::min(availableHeight, viewport) - 2 * kPart);
  const bool measurable = viewport > 0 && extent > 0;
  // The extent is what lies beyond one page, so viewport + extent is the whole content. A viewport
  // of 600 with an extent of 1800 gives 0.25; in a strip 600 high the track is 580, the thumb 145
  // and the travel 435.
  const double share = measurable ? viewport / (viewport + extent) : 0.25;
  // The thumb stays at least 44 high however long the content; on a track no taller than that the
  // travel is 0 and the thumb stands still.
  g.thumbHeight = std::max(44.0, share * g.trackHeight);
  g.travel = std::max(0.0, g.trackHeight - g.thumbHeight);
  if (linkedFraction) {
    g.fraction = std::clamp(*linkedFraction, 0.0, 1.0);
  } else if (measurable) {
    g.fraction = std::clamp(position.pixels / extent, 0.0, 1.0);
  }
  g.thumbTop = g.travel * g.fraction;
  // 8% of the viewport within limits: 600 gives 48, 300 is raised from 24 to 32, 1500 is cut from
  // 120 to 96.
  g.step = measurable ? std::clamp(0.08 * viewport, 32.0, 96.0) : 48.0;
  return g;
}

void paintPinnedFilledTriangle(const Cairo::RefPtr<Cairo::Context>& cr, double s, bool up,
                               Color color) {
  // The inset grows with the square but is at least one pixel: a side of 8 gives 1.44.
  const double i = std::max(1.0, 0.18 * s);
  if (up) {
    cr->move_to(s / 2, i);
    cr->line_to(s - i, s - i);
    cr->line_to(i, s - i);
  } else {
    cr->move_to(s / 2, s - i);
    cr->line_to(s - i, i);
    cr->line_to(i, i);
  }
  cr->close_path();
  setSourceColor(cr, color);
  cr->fill();
}

PinnedRepeatingScrollButton::PinnedRepeatingScrollButton(bool up, std::function<void()> onStep)
    : up_(up), onStep_(std::move(onStep)) {
  set_name(up ? "pinned_scrollbar_up" : "pinned_scrollbar_down");
  set_size_request(static_cast<int>(kPart), static_cast<int>(kPart));
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
}

// The timer's callbacks capture this, so none may be left pending.
PinnedRepeatingScrollButton::~PinnedRepeatingScrollButton() {
  timer_.cancel();
}

void PinnedRepeatingScrollButton::on_realize() {
  // The base class creates the window that setCursor needs, so it goes first.
  Gtk::DrawingArea::on_realize();
  setCursor(*this, "pointer");
}

bool PinnedRepeatingScrollButton::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const ColorScheme& scheme = WidgetTheme::current().colorScheme;
  cr->arc(kPart / 2, kPart / 2, kPart / 2, 0, 2 * M_PI);
  setSourceColor(cr, trackBase(scheme).withAlpha(140));
  cr->fill();
  cr->save();
  // Centres the triangle's square of 8 in the button of 10.
  cr->translate(1, 1);
  paintPinnedFilledTriangle(cr, 8, up_, scheme.onSurfaceVariant.withAlpha(220));
  cr->restore();
  return true;
}

bool PinnedRepeatingScrollButton::on_button_press_event(GdkEventButton* event) {
  // GTK reports a double or triple click as extra events besides the plain presses; skipping those
  // keeps it at one step per press.
  if (event->button != 1 || event->type != GDK_BUTTON_PRESS) return true;
  // Set before the step, because the step can reach stopRepeating() through update() and its
  // clearing of the flag must last. The timer started below then finds the flag cleared and does
  // nothing.
  pressed_ = true;
  if (onStep_) onStep_();
  startRepeating();
  return true;
}

bool PinnedRepeatingScrollButton::on_button_release_event(GdkEventButton*) {
  stopRepeating();
  return true;
}

void PinnedRepeatingScrollButton::startRepeating() {
  timer_.cancel();
  // Both conditions are tested when the wait ends, since the button may have been released or
  // hidden meanwhile. tick() starts each following wait itself.
  timer_.start(kRepeatDelayMs, [this]() {
    if (pressed_ && get_mapped()) tick();
  });
}

void PinnedRepeatingScrollButton::tick() {
  if (onStep_) onStep_();
  // The step may have hidden or released the button.
  if (!pressed_) return;
  timer_.start(kRepeatPeriodMs, [this]() {
    if (pressed_ && get_mapped()) tick();
  });
}

void PinnedRepeatingScrollButton::stopRepeating() {
  // The flag matters as well as the timer: when called from within a step, it keeps tick() from
  // starting the next wait.
  pressed_ = false;
  timer_.cancel();
}

// The track with its thumb; taps and drags place the thumb's centre under the pointer.
class PinnedScrollbarOverlay::Track : public Gtk::DrawingArea {
 public:
  explicit Track(PinnedScrollbarOverlay& owner) : owner_(owner) {
    set_name("pinned_scrollbar_track");
    set_size_request(static_cast<int>(kPart), -1);
    // Motion is asked for only while the first button is held, so plain hovering does not move the
    // thumb.
    add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::BUTTON1_MOTION_MASK);
  }

 protected:
  void on_realize() override {
    Gtk::DrawingArea::on_realize();
    setCursor(*this, "ns-resize");
  }
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const Theme& theme = WidgetTheme::current();
    const ColorScheme& scheme = theme.colorScheme;
    const double h = get_allocated_height();
    // roundedRectPath limits the radius of 10 to half the width, 5, which makes the ends half
    // circles.
    roundedRectPath(cr, 0, 0, kPart, h, 10);
    setSourceColor(cr, trackBase(scheme).withAlpha(170));
    cr->fill();
    PinnedScrollbarGeometry g = owner_.geometry();
    const double top = g.thumbTop;
    // Shadow: black at alpha 0x42, one pixel down, softened by a few widening strokes.
    for (int i = 3; i >= 1; --i) {
      // Drawn from the widest and faintest to the narrowest: alpha is about 0.06, 0.09 and 0.13,
      // and the overlaps darken towards the thumb.
      roundedRectPath(cr, -i / 2.0, top + 1 - i / 2.0, kPart + i, g.thumbHeight + i, 10);
      cr->set_source_rgba(0, 0, 0, (0x42 / 255.0) / (i + 1));
      cr->fill();
    }
    roundedRectPath(cr, 0, top, kPart, g.thumbHeight, 10);
    setSourceColor(cr, Color(theme.isDark() ? 0xFFBDBDBD : 0xFF4A4A4A));
    cr->fill();
    setSourceColor(cr, scheme.onPrimary.withAlpha(200));
    // Three dots 4 high with two gaps of 2 take 16, so the grip starts 8 above the thumb's middle
    // and the dots' centres lie at -6, 0 and +6 from it.
    const double gripTop = top + g.thumbHeight / 2 - (3 * 4 + 2 * 2) / 2.0;
    for (int i = 0; i < 3; ++i) {
      cr->arc(kPart / 2, gripTop + 2 + i * 6, 2, 0, 2 * M_PI);
      cr->fill();
    }
    return true;
  }
  bool on_button_press_event(GdkEventButton* event) override {
    if (event->button == 1) owner_.updateFromTrackLocalDy(event->y);
    return true;
  }
  bool on_motion_notify_event(GdkEventMotion* event) override {
    if (event->state & GDK_BUTTON1_MASK) owner_.updateFromTrackLocalDy(event->y);
    return true;
  }

 private:
  PinnedScrollbarOverlay& owner_;
};

PinnedScrollbarOverlay::PinnedScrollbarOverlay(Glib::RefPtr<Gtk::Adjustment> controller,
                                               double width, double bottomInset,
                                               std::function<void(double)> onLinkedFraction,
                                               double linkedMaxScrollExtent)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      controller_(std::move(controller)),
      width_(width),
      onLinkedFraction_(std::move(onLinkedFraction)),
      linkedMaxScrollExtent_(linkedMaxScrollExtent) {
  set_name("pinned_scrollbar");
  set_size_request(static_cast<int>(width), -1);
  property_margin_bottom() = static_cast<int>(bottomInset);
  // Centres the parts by a margin at their end: a strip 16 wide leaves 3. A strip narrower than
  // the parts gets no margin.
  const int inset = static_cast<int>(std::max(0.0, (width - kPart) / 2));
  upButton_ = Gtk::make_managed<PinnedRepeatingScrollButton>(
      true, [this]() { stepByPixels(-geometry().step); });
  downButton_ = Gtk::make_managed<PinnedRepeatingScrollButton>(
      false, [this]() { stepByPixels(geometry().step); });
  track_ = Gtk::make_managed<Track>(*this);
  for (Gtk::Widget* part : std::initializer_list<Gtk::Widget*>{upButton_, track_, downButton_}) {
    part->set_halign(Gtk::ALIGN_END);
    part->property_margin_end() = inset;
  }
  pack_start(*upButton_, false, false);
  pack_start(*track_, true, true);
  pack_start(*downButton_, false, false);
  show_all();
  // Connected only after the parts exist, since update() uses all three without a null check.
  if (controller_) {
    changed_ = controller_->signal_changed().connect(
        sigc::mem_fun(*this, &PinnedScrollbarOverlay::update));
    valueChanged_ = controller_->signal_value_changed().connect(
        sigc::mem_fun(*this, &PinnedScrollbarOverlay::update));
  }
  themeChanged_ =
      WidgetTheme::signalChanged().connect(sigc::mem_fun(*this, &PinnedScrollbarOverlay::update));
  update();
}

// The adjustment is shared and the theme signal is static, so both can outlive this widget.
PinnedScrollbarOverlay::~PinnedScrollbarOverlay() {
  changed_.disconnect();
  valueChanged_.disconnect();
  themeChanged_.disconnect();
}

// An empty value hands the thumb back to the scroll position.
void PinnedScrollbarOverlay::setLinkedFraction(std::optional<double> fraction) {
  linkedFraction_ = fraction;
  update();
}

// The margins equal the buttons' height, matching compute(), which takes two button heights off
// the track whether or not the arrows show.
void PinnedScrollbarOverlay::setShowArrows(bool show) {
  showArrows_ = show;
  // The track keeps its place between the ends where the buttons were.
  track_->property_margin_top() = show ? 0 : static_cast<int>(kPart);
  track_->property_margin_bottom() = show ? 0 : static_cast<int>(kPart);
  update();
}

void PinnedScrollbarOverlay::setLinkedMaxScrollExtent(double extent) {
  linkedMaxScrollExtent_ = extent;
  update();
}

PinnedScrollbarGeometry PinnedScrollbarOverlay::geometry() const {
  double available = get_allocated_height() - get_margin_bottom();
  // Until it is laid out a widget reports a height of 1, so the viewport stands in for it.
  if (available <= 1) available = ScrollPosition::of(controller_).viewport;
  return PinnedScrollbarGeometry::compute(ScrollPosition::of(controller_), available,
                                          linkedMaxScrollExtent_, linkedFraction_);
}

void PinnedScrollbarOverlay::update() {
  bool visible = controller_ && geometry().visible;
  // Nothing at all while there is nothing to scroll, not even the buttons.
  upButton_->set_visible(visible && showArrows_);
  downButton_->set_visible(visible && showArrows_);
  track_->set_visible(visible);
  // A button hidden while held might not get its release event, so the repeat is ended here.
  if (!visible) {
    upButton_->stopRepeating();
    downButton_->stopRepeating();
  }
  track_->queue_draw();
  upButton_->queue_draw();
  downButton_->queue_draw();
}

void PinnedScrollbarOverlay::jumpToFraction(double fraction) {
  ScrollPosition p = ScrollPosition::of(controller_);
  if (!p.measured) return;
  double target = p.maxScrollExtent > 0 ? fraction * p.maxScrollExtent : 0;
  target = std::clamp(target, p.minScrollExtent, p.maxScrollExtent);
  // Differences of half a pixel or less are dropped, which spares a round of signals and redraws
  // for no visible move.
  if (std::abs(target - p.pixels) > 0.5) controller_->set_value(target);
}

void PinnedScrollbarOverlay::stepByPixels(double distance) {
  ScrollPosition p = ScrollPosition::of(controller_);
  if (!p.measured) return;
  // At either end the clamped target equals the current value, so a button still held there
  // changes nothing. From 1790 of 1800 a step of 48 stops at 1800.
  double target = std::clamp(p.pixels + distance, p.minScrollExtent, p.maxScrollExtent);
  if (std::abs(target - p.pixels) > 0.5) controller_->set_value(target);
}

void PinnedScrollbarOverlay::updateFromTrackLocalDy(double y) {
  PinnedScrollbarGeometry g = geometry();
  // The reverse of compute()'s thumbTop: with a thumb of 145 and a travel of 435, a pointer at 290
  // puts the top at 217.5, a fraction of 0.5. Within half a thumb of either end the fraction stays
  // at 0 or 1.
  double top = std::clamp(y - g.thumbHeight / 2, 0.0, g.travel);
  double fraction = g.travel > 0 ? top / g.travel : 0;
  // With a callback set, the overlay's own adjustment is not moved here.
  if (onLinkedFraction_) {
    onLinkedFraction_(fraction);
  } else {
    jumpToFraction(fraction);
  }
}

}  // namespace mensalo

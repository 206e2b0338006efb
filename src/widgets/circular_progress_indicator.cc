/*
 * Draws a ring either as a fixed share of a turn or as a turning segment, and moves the latter
 * while the widget is mapped. Mapping starts one of two frame sources, GTK's frame clock or a
 * repeating timer, and both feed the same step, which turns elapsed time into a spin for the next
 * draw. Unmapping and destruction stop both.
 */
#include "src/widgets/circular_progress_indicator.h"

#include <algorithm>
#include <cmath>

#include "src/widgets/animated_value.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {
constexpr double kTurnUs = 1.4e6;
constexpr std::int64_t kSchedulerFrameMs = 16;
}  // namespace

void paintCircularProgress(const Cairo::RefPtr<Cairo::Context>& cr, double cx, double cy,
                           double diameter, double stroke, Color color,
                           std::optional<double> fraction, double spin) {
  // Cairo centres a stroke on its path, so the path lies half a stroke inside: diameter 40 and
  // stroke 4 give radius 18, and the outer edge ends at 20.
  const double radius = (diameter - stroke) / 2;
  if (radius <= 0) return;
  cr->save();
  cr->set_line_width(stroke);
  cr->set_line_cap(Cairo::LINE_CAP_ROUND);
  setSourceColor(cr, color);
  if (fraction && *fraction > 0) {
    // Angle 0 points right and grows clockwise, so -M_PI / 2 is the top; a fraction of 0.25 ends
    // at the right.
    cr->arc(cx, cy, radius, -M_PI / 2, -M_PI / 2 + 2 * M_PI * std::min(1.0, *fraction));
  } else {
    const double start = spin * 2 * M_PI - M_PI / 2;
    cr->arc(cx, cy, radius, start, start + 1.5 * M_PI);
  }
  cr->stroke();
  cr->restore();
}

CircularProgressIndicator::CircularProgressIndicator(int diameter, double stroke, Color color)
    : diameter_(diameter), stroke_(stroke), color_(color) {
  // Drawn into its parent's window; it takes no input of its own.
  set_has_window(false);
  set_size_request(diameter, diameter);
}

CircularProgressIndicator::~CircularProgressIndicator() {
  stopTicking();
}

void CircularProgressIndicator::setDiameter(int diameter) {
  if (diameter == diameter_) return;
  diameter_ = diameter;
  set_size_request(diameter, diameter);
  queue_draw();
}

void CircularProgressIndicator::setColor(Color color) {
  color_ = color;
  queue_draw();
}

void CircularProgressIndicator::setProgressFraction(std::optional<double> fraction) {
  fraction_ = fraction;
  queue_draw();
}

void CircularProgressIndicator::on_map() {
  Gtk::DrawingArea::on_map();
  if (AnimatedValue::jumpsToEnd()) return;
  if (AnimatedValue::framesFromScheduler()) {
    scheduleFrame();
    return;
  }
  if (tickId_ != 0) return;
  tickId_ = gtk_widget_add_tick_callback(
      GTK_WIDGET(gobj()),
      [](GtkWidget*, GdkFrameClock* clock, gpointer data) -> gboolean {
        static_cast<CircularProgressIndicator*>(data)->frame(gdk_frame_clock_get_frame_time(clock));
        return G_SOURCE_CONTINUE;
      },
      this, nullptr);
}

void CircularProgressIndicator::on_unmap() {
  stopTicking();
  Gtk::DrawingArea::on_unmap();
}

void CircularProgressIndicator::scheduleFrame() {
  // Each run books the next one, so the chain lasts until the timer is cancelled.
  frameTimer_.start(kSchedulerFrameMs, [this] {
    // The scheduler's milliseconds become the microseconds that the frame clock also delivers.
    frame(Scheduler::current().now() * 1000);
    scheduleFrame();
  });
}

void CircularProgressIndicator::frame(std::int64_t timeUs) {
  // The origin survives an unmap, and it is set even while determinate.
  if (firstFrameUs_ < 0) firstFrameUs_ = timeUs;
  if (determinate()) return;
  // 2.1 s after the first frame is 1.5 turns, of which 0.5 is kept.
  spin_ = std::fmod(static_cast<double>(timeUs - firstFrameUs_) / kTurnUs, 1.0);
  queue_draw();
}

void CircularProgressIndicator::stopTicking() {
  frameTimer_.cancel();
  // A widget that GTK has destroyed already took its tick callback with it.
  if (tickId_ != 0 && gobj() != nullptr)
    gtk_widget_remove_tick_callback(GTK_WIDGET(gobj()), tickId_);
  tickId_ = 0;
}

bool CircularProgressIndicator::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double w = get_allocated_width(), h = get_allocated_height();
  paintCircularProgress(cr, w / 2, h / 2, std::min({diameter_, w, h}), stroke_, color_, fraction_,
                        spin_);
  return true;
}

}  // namespace mensalo

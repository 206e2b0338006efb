#include "src/widgets/animated_value.h"

#include <gtkmm/widget.h>

#include <algorithm>
#include <cmath>

namespace mensalo {
namespace {

bool gJumpToEnd = false;

// y of a cubic Bezier from (0,0) to (1,1) with control points (x1,y1), (x2,y2) at x = t.
double cubicBezier(double x1, double y1, double x2, double y2, double t) {
  auto at = [](double a, double b, double s) {
    return 3 * a * (1 - s) * (1 - s) * s + 3 * b * (1 - s) * s * s + s * s * s;
  };
  double lo = 0, hi = 1;
  for (int i = 0; i < 40; ++i) {
    double mid = (lo + hi) / 2;
    if (at(x1, x2, mid) < t) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return at(y1, y2, (lo + hi) / 2);
}

}  // namespace

double applyAnimationCurve(AnimationCurve curve, double t) {
  t = std::clamp(t, 0.0, 1.0);
  if (t == 0.0 || t == 1.0) return t;
  switch (curve) {
    case AnimationCurve::linear:
      return t;
    case AnimationCurve::easeInOut:
      return cubicBezier(0.42, 0.0, 0.58, 1.0, t);
    case AnimationCurve::easeOut:
      return cubicBezier(0.0, 0.0, 0.58, 1.0, t);
    case AnimationCurve::decelerate:
      return 1.0 - (1.0 - t) * (1.0 - t);
  }
  return t;
}

AnimatedValue::AnimatedValue(Gtk::Widget& owner, std::int64_t durationMs, AnimationCurve curve,
                             std::function<void()> onFrame)
    : owner_(owner), durationUs_(durationMs * 1000), curve_(curve), onFrame_(std::move(onFrame)) {}

AnimatedValue::~AnimatedValue() {
  stopTicking();
}

void AnimatedValue::setJumpToEnd(bool jump) {
  gJumpToEnd = jump;
}
bool AnimatedValue::jumpsToEnd() {
  return gJumpToEnd;
}

void AnimatedValue::jumpTo(double value) {
  stopTicking();
  hasValue_ = true;
  running_ = false;
  value_ = from_ = to_ = value;
  if (onFrame_) onFrame_();
}

void AnimatedValue::setTarget(double target) {
  if (!hasValue_ || gJumpToEnd || durationUs_ <= 0) {
    if (hasValue_ && !running_ && value_ == target) return;
    jumpTo(target);
    return;
  }
  if (target == to_) return;
  from_ = value_;
  to_ = target;
  startUs_ = -1;
  running_ = true;
  // Without a frame clock (not mapped) nothing would ever tick: finish at once.
  if (!owner_.get_mapped()) {
    jumpTo(target);
    return;
  }
  startTicking();
}

void AnimatedValue::tick(std::int64_t frameTimeUs) {
  if (!running_) return;
  if (startUs_ < 0) startUs_ = frameTimeUs;
  double t = static_cast<double>(frameTimeUs - startUs_) / static_cast<double>(durationUs_);
  if (t >= 1.0) {
    value_ = to_;
    running_ = false;
    stopTicking();
  } else {
    value_ = from_ + (to_ - from_) * applyAnimationCurve(curve_, t);
  }
  if (onFrame_) onFrame_();
}

void AnimatedValue::startTicking() {
  if (tickId_ != 0) return;
  tickId_ = gtk_widget_add_tick_callback(
      owner_.gobj(),
      [](GtkWidget*, GdkFrameClock* clock, gpointer data) -> gboolean {
        auto* self = static_cast<AnimatedValue*>(data);
        self->tick(gdk_frame_clock_get_frame_time(clock));
        if (self->running_) return G_SOURCE_CONTINUE;
        self->tickId_ = 0;
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void AnimatedValue::stopTicking() {
  if (tickId_ == 0) return;
  gtk_widget_remove_tick_callback(owner_.gobj(), tickId_);
  tickId_ = 0;
}

}  // namespace mensalo

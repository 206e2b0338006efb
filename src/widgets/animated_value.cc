/*
 * Moves a number from its present value to a target, calling onFrame after each change. Requests
 * pass through start, which either jumps or begins a run; tick then advances it. Ticks come from
 * the owner's frame clock or, when the shared flag is on, from a timer that re-arms itself.
 */
#include "src/widgets/animated_value.h"

#include <gtkmm/widget.h>

namespace mensalo {
namespace {

// Both flags are shared by all instances.
bool gJumpToEnd = false;
bool gFramesFromScheduler = false;
constexpr std::int64_t kSchedulerFrameMs = 16;

}  // namespace

double applyAnimationCurve(AnimationCurve curve, double t) {
  return ui::transform(curve, t);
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
void AnimatedValue::setFramesFromScheduler(bool on) {
  gFramesFromScheduler = on;
}
bool AnimatedValue::framesFromScheduler() {
  return gFramesFromScheduler;
}

// Both frame sources are stopped and the state is final before onFrame runs, so the callback may
// set a new target.
void AnimatedValue::jumpTo(double value) {
  stopTicking();
  hasValue_ = true;
  running_ = false;
  value_ = from_ = to_ = value;
  if (onFrame_) onFrame_();
}

void AnimatedValue::setTarget(double target) {
  start(target, durationUs_, curve_);
}

void AnimatedValue::animateTo(double target, std::int64_t durationMs, AnimationCurve curve) {
  start(target, durationMs * 1000, curve);
}

void AnimatedValue::start(double target, std::int64_t durationUs, AnimationCurve curve) {
  if (!hasValue_ || gJumpToEnd || durationUs <= 0) {
    // Already resting on the target, so onFrame is not called.
    if (hasValue_ && !running_ && value_ == target) return;
    jumpTo(target);
    return;
  }
  // A repeated target leaves the current run undisturbed instead of restarting its duration.
  if (target == to_ && (running_ || value_ == target)) return;
  // A run towards 10 that is retargeted to 20 at value 4 goes from 4 to 20 over the full duration.
  from_ = value_;
  to_ = target;
  runDurationUs_ = durationUs;
  runCurve_ = curve;
  running_ = true;
  if (gFramesFromScheduler) {
    startUs_ = Scheduler::current().now() * 1000;
    scheduleFrame();
    return;
  }
  // Negative means that the first tick supplies the start time.
  startUs_ = -1;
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
  // For a 200 ms run, a frame 50000 µs after the start gives t = 0.25.
  double t = static_cast<double>(frameTimeUs - startUs_) / static_cast<double>(runDurationUs_);
  if (t >= 1.0) {
    // Assigned directly, so the end value is exact whatever the curve returns.
    value_ = to_;
    running_ = false;
    stopTicking();
  } else {
    value_ = from_ + (to_ - from_) * applyAnimationCurve(runCurve_, t);
  }
  if (onFrame_) onFrame_();
}

void AnimatedValue::scheduleFrame() {
  frameTimer_.start(kSchedulerFrameMs, [this]() {
    tick(Scheduler::current().now() * 1000);
    if (running_) scheduleFrame();
  });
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
  // Cancelled before the early return, since scheduler runs have no tickId_.
  frameTimer_.cancel();
  if (tickId_ == 0) return;
  // An owner whose widget is already destroyed took its tick callbacks with it.
  if (owner_.gobj() != nullptr) gtk_widget_remove_tick_callback(owner_.gobj(), tickId_);
  tickId_ = 0;
}

}  // namespace mensalo

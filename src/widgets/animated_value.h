#pragma once

#include <cstdint>
#include <functional>

#include "mensalo/async/scheduler.h"
#include "mensalo/ui/curves.h"

namespace Gtk {
class Widget;
}

namespace mensalo {

using AnimationCurve = ui::Curve;

// The curve's progress for t in 0..1 (t is clamped).
double applyAnimationCurve(AnimationCurve curve, double t);

// A number that moves to its target over a fixed duration on the owner's frame clock. The first
// target is taken at once; later targets start from the present value.
class AnimatedValue {
 public:
  AnimatedValue(Gtk::Widget& owner, std::int64_t durationMs, AnimationCurve curve,
                std::function<void()> onFrame = {});
  ~AnimatedValue();
  AnimatedValue(const AnimatedValue&) = delete;
  AnimatedValue& operator=(const AnimatedValue&) = delete;

  void setTarget(double target);
  // Moves to the target over this run's own duration and curve (later runs keep theirs).
  void animateTo(double target, std::int64_t durationMs, AnimationCurve curve);
  // Jumps to the value without animation.
  void jumpTo(double value);
  double value() const { return value_; }
  double target() const { return to_; }
  bool isRunning() const { return running_; }
  // Advances to the frame time in microseconds; the first frame after a change starts the run.
  void tick(std::int64_t frameTimeUs);

  // Tests let every animation jump to its end, so that screens can be checked without frames.
  static void setJumpToEnd(bool jump);
  static bool jumpsToEnd();
  // Tests take the frames from the current Scheduler instead (one every 16 ms of its time, the
  // run starting when it is asked for), so that a virtual clock drives the animations.
  static void setFramesFromScheduler(bool on);
  static bool framesFromScheduler();

 private:
  void start(double target, std::int64_t durationUs, AnimationCurve curve);
  void startTicking();
  void stopTicking();
  void scheduleFrame();

  Gtk::Widget& owner_;
  std::int64_t durationUs_;
  AnimationCurve curve_;
  std::int64_t runDurationUs_ = 0;
  AnimationCurve runCurve_ = AnimationCurve::linear;
  std::function<void()> onFrame_;
  bool hasValue_ = false;
  bool running_ = false;
  double value_ = 0;
  double from_ = 0;
  double to_ = 0;
  std::int64_t startUs_ = -1;
  unsigned tickId_ = 0;
  Timer frameTimer_;
};

}  // namespace mensalo

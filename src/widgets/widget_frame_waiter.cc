#include "src/widgets/widget_frame_waiter.h"

#include <gtkmm/widget.h>

namespace mensalo {

WidgetFrameWaiter::WidgetFrameWaiter(Gtk::Widget& widget) : widget_(widget) {
  realize_ = widget_.signal_realize().connect([this]() {
    if (!waiting_.empty() || !frameEnds_.empty()) follow();
  });
  unrealize_ = widget_.signal_unrealize().connect([this]() { unfollow(); });
}

WidgetFrameWaiter::~WidgetFrameWaiter() {
  *alive_ = false;
  realize_.disconnect();
  unrealize_.disconnect();
  unfollow();
  // Waits for the end of a frame resume (and find their owner gone) rather than hang forever;
  // plain callbacks are dropped, their owner goes with this waiter.
  for (auto& done : frameEnds_)
    done.setValue();
}

void WidgetFrameWaiter::afterNextFrame(std::function<void()> fn) {
  waiting_.push_back(std::move(fn));
  follow();
}

Future<void> WidgetFrameWaiter::endOfFrame() {
  Promise<void> done;
  if (!widget_.get_realized()) {
    // No frame will come for a widget that is not on screen: the caller finds no client.
    done.setValue();
    return done.future();
  }
  frameEnds_.push_back(done);
  follow();
  if (clock_ != nullptr) gdk_frame_clock_request_phase(clock_, GDK_FRAME_CLOCK_PHASE_AFTER_PAINT);
  return done.future();
}

void WidgetFrameWaiter::follow() {
  if (clock_ != nullptr || !widget_.get_realized()) return;
  GdkFrameClock* clock = gtk_widget_get_frame_clock(widget_.gobj());
  if (clock == nullptr) return;
  clock_ = GDK_FRAME_CLOCK(g_object_ref(clock));
  afterPaint_ =
      g_signal_connect(clock_, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer data) {
                         static_cast<WidgetFrameWaiter*>(data)->runWaiting();
                       }),
                       this);
}

void WidgetFrameWaiter::unfollow() {
  if (clock_ == nullptr) return;
  g_signal_handler_disconnect(clock_, afterPaint_);
  g_object_unref(clock_);
  clock_ = nullptr;
  afterPaint_ = 0;
}

void WidgetFrameWaiter::runWaiting() {
  // What a callback asks for now waits for the frame after this one.
  auto due = std::move(waiting_);
  waiting_.clear();
  auto ends = std::move(frameEnds_);
  frameEnds_.clear();
  for (auto& done : ends)
    done.setValue();
  std::shared_ptr<bool> alive = alive_;
  for (auto& fn : due) {
    try {
      fn();
    } catch (...) {
      // A frame callback has no caller to fail; its own work reports what it must.
    }
    // A callback may have closed what owns this waiter.
    if (!*alive) return;
  }
  // Nothing left to wait for: the frame clock then runs no handler of ours.
  if (waiting_.empty() && frameEnds_.empty()) unfollow();
}

}  // namespace mensalo

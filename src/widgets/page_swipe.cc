/*
 * Turns touch drags and sideways scroll events into calls of onSwipe_ with +1 or -1. For a drag,
 * onDragUpdate() settles the direction once and onDragEnd() reports it if it was sideways and long
 * enough. Scroll events from the view and from followed pages all reach onScroll(), which shares
 * one running sum and one flag among them.
 */
#include "src/widgets/page_swipe.h"

#include <gtkmm/gesturedrag.h>

#include <cmath>

#include "src/widgets/day_pager.h"

namespace mensalo {

PageSwipe::PageSwipe(Gtk::Widget& view, std::function<void(int)> onSwipe)
    : view_(view), onSwipe_(std::move(onSwipe)) {
  // In the capture phase the view sees a finger that comes down on a page's control; it takes
  // it only once the move is clearly sideways.
  drag_ = Gtk::GestureDrag::create(view_);
  drag_->set_touch_only(true);
  drag_->set_propagation_phase(Gtk::PHASE_CAPTURE);
  drag_->signal_drag_begin().connect([this](double, double) {
    dragDecided_ = false;
    dragging_ = false;
  });
  drag_->signal_drag_update().connect(sigc::mem_fun(*this, &PageSwipe::onDragUpdate));
  drag_->signal_drag_end().connect(sigc::mem_fun(*this, &PageSwipe::onDragEnd));
  drag_->signal_cancel().connect([this](GdkEventSequence*) { dragging_ = false; });
  follow(view_);
}

PageSwipe::~PageSwipe() {
  // PageSwipe is not sigc::trackable, so the pages' signals would go on calling it after its end.
  for (auto& c : scrolls_)
    c.disconnect();
  drag_->reset();
}

void PageSwipe::follow(Gtk::Widget& page) {
  page.add_events(Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK);
  // Passing false runs onScroll() before the page's own handler, and its true result then stops
  // the page from scrolling.
  scrolls_.push_back(
      page.signal_scroll_event().connect(sigc::mem_fun(*this, &PageSwipe::onScroll), false));
}

void PageSwipe::onDragUpdate(double dx, double dy) {
  if (dragDecided_) return;
  const int threshold = dragThreshold(view_);
  // With a threshold of 8, a move of (10, 4) is claimed, while (10, 12) and the exact diagonal
  // (10, 10) are denied.
  if (std::abs(dx) >= threshold && std::abs(dx) > std::abs(dy)) {
    dragDecided_ = true;
    dragging_ = true;
    drag_->set_state(Gtk::EVENT_SEQUENCE_CLAIMED);
  } else if (std::abs(dy) >= threshold) {
    dragDecided_ = true;
    drag_->set_state(Gtk::EVENT_SEQUENCE_DENIED);
  }
}

void PageSwipe::onDragEnd(double dx, double) {
  // A claimed drag can still end too short: 30 sideways turns no page.
  const bool swipe = dragging_ && std::abs(dx) >= kMinTouchDistance;
  dragging_ = false;
  dragDecided_ = false;
  // The finger moving left brings the next page in.
  if (swipe) onSwipe_(dx < 0 ? 1 : -1);
}

bool PageSwipe::onScroll(GdkEventScroll* event) {
  if (event->direction == GDK_SCROLL_LEFT || event->direction == GDK_SCROLL_RIGHT) {
    // Each discrete step turns a page by itself, without the sum or the pause.
    onSwipe_(event->direction == GDK_SCROLL_RIGHT ? 1 : -1);
    return true;
  }
  if (event->direction != GDK_SCROLL_SMOOTH) return false;
  if (gdk_event_is_scroll_stop_event(reinterpret_cast<GdkEvent*>(event)) ||
      event->time - lastScrollTime_ > kSwipePauseMs) {
    scrolled_ = 0;
    swiped_ = false;
  }
  // Vertical events count here too, so they also keep the present swipe from timing out.
  lastScrollTime_ = event->time;
  // Vertical scrolling belongs to the page under the pointer.
  if (event->delta_x == 0 || std::abs(event->delta_x) < std::abs(event->delta_y)) return false;
  // Deltas of 0.4, 0.4 and 0.4 reach 1.2 at the third event and turn one page; later ones are
  // consumed without effect until a stop or a pause.
  scrolled_ += event->delta_x;
  if (!swiped_ && std::abs(scrolled_) >= kMinScrollUnits) {
    swiped_ = true;
    onSwipe_(scrolled_ > 0 ? 1 : -1);
  }
  return true;
}

}  // namespace mensalo

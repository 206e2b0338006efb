#include "src/widgets/day_scroll_view.h"

#include <gtk/gtk.h>
#include <gtkmm/adjustment.h>

#include <algorithm>
#include <cmath>

#include "src/widgets/animated_value.h"
#include "src/widgets/day_pager.h"

namespace mensalo {

DayScrollView::DayScrollView(const Glib::RefPtr<Gtk::Adjustment>& vadjustment)
    : Gtk::Viewport(Glib::RefPtr<Gtk::Adjustment>(), vadjustment) {
  set_shadow_type(Gtk::SHADOW_NONE);
  add_events(Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK | Gdk::KEY_PRESS_MASK);
  // A finger put down on the day is held until it tells what it does, as a scrolled window
  // holds it: drawn up or down it scrolls the day, and the control it came down on never sees
  // it; lifted where it came down it is handed on as a tap; drawn sideways the pager takes it.
  // Handed on at once, a press would end as a click on the control that scrolled along under
  // the finger.
  touchDrag_ = Gtk::GestureDrag::create(*this);
  touchDrag_->set_touch_only(true);
  touchDrag_->set_propagation_phase(Gtk::PHASE_CAPTURE);
  touchDrag_->signal_drag_begin().connect([this](double, double) {
    // A finger put down holds a gliding day where it is.
    stopGliding();
    touchScrolling_ = false;
    touchScrolled_ = false;
    touchStartValue_ = get_vadjustment()->get_value();
    touchDrag_->set_state(Gtk::EVENT_SEQUENCE_CLAIMED);
  });
  touchDrag_->signal_drag_update().connect(sigc::mem_fun(*this, &DayScrollView::onTouchDragUpdate));
  touchDrag_->signal_end().connect([this](GdkEventSequence* sequence) {
    // Not a scroll: the toolkit gives the controls beneath the press they missed.
    if (!touchScrolling_) touchDrag_->set_sequence_state(sequence, Gtk::EVENT_SEQUENCE_DENIED);
    touchScrolling_ = false;
  });
  // In the drag's group: it shares the drag's hold of the finger and tells its speed at the lift.
  touchSwipe_ = Gtk::GestureSwipe::create(*this);
  touchSwipe_->set_touch_only(true);
  touchSwipe_->set_propagation_phase(Gtk::PHASE_CAPTURE);
  touchSwipe_->group(touchDrag_);
  touchSwipe_->signal_swipe().connect([this](double, double vy) {
    if (touchScrolled_) glide(vy);
  });
  glide_ = std::make_unique<AnimatedValue>(*this, kGlideMs, AnimationCurve::easeOutCubic, [this] {
    if (!gliding_) return;
    scrollBy(glide_->value() - get_vadjustment()->get_value());
    if (!glide_->isRunning()) gliding_ = false;
  });
}

DayScrollView::~DayScrollView() = default;

void DayScrollView::glide(double fingerSpeed) {
  if (std::abs(fingerSpeed) < kGlideFromSpeed) return;
  const double from = get_vadjustment()->get_value();
  // An ease-out cubic starts at three times its mean speed: over kGlideMs it starts at the
  // finger's speed. The content moves against the finger's direction of travel on screen.
  const double to = clamped(from - fingerSpeed * kGlideMs / 1000.0 / 3.0);
  if (std::abs(to - from) < 0.5) return;
  glide_->jumpTo(from);
  gliding_ = true;
  glide_->setTarget(to);
}

void DayScrollView::stopGliding() {
  if (!gliding_) return;
  gliding_ = false;
  glide_->jumpTo(get_vadjustment()->get_value());
}

void DayScrollView::onTouchDragUpdate(double dx, double dy) {
  if (!touchScrolling_) {
    if (std::abs(dy) < dragThreshold(*this) || std::abs(dy) < std::abs(dx)) return;
    touchScrolling_ = true;
    touchScrolled_ = true;
  }
  // What was under the finger when it came down stays under it.
  scrollBy(touchStartValue_ - dy - get_vadjustment()->get_value());
}

void DayScrollView::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
}

void DayScrollView::get_preferred_height_for_width_vfunc(int, int& minimum, int& natural) const {
  minimum = natural = 0;
}

double DayScrollView::clamped(double value) const {
  auto adjustment = get_vadjustment();
  const double top = adjustment->get_lower();
  return std::clamp(value, top,
                    std::max(top, adjustment->get_upper() - adjustment->get_page_size()));
}

void DayScrollView::scrollBy(double pixels) {
  auto adjustment = get_vadjustment();
  adjustment->set_value(clamped(adjustment->get_value() + pixels));
}

double DayScrollView::wheelStep() const {
  return std::pow(std::max(get_vadjustment()->get_page_size(), 1.0), 2.0 / 3.0);
}

bool DayScrollView::on_scroll_event(GdkEventScroll* event) {
  stopGliding();
  switch (event->direction) {
    case GDK_SCROLL_UP:
      scrollBy(-wheelStep());
      return true;
    case GDK_SCROLL_DOWN:
      scrollBy(wheelStep());
      return true;
    case GDK_SCROLL_SMOOTH:
      // The end of a touchpad gesture and sideways turns are the pager's.
      if (gdk_event_is_scroll_stop_event(reinterpret_cast<GdkEvent*>(event))) return false;
      if (event->delta_y == 0 || std::abs(event->delta_x) > std::abs(event->delta_y)) return false;
      scrollBy(event->delta_y * wheelStep());
      return true;
    default:
      return false;
  }
}

bool DayScrollView::on_key_press_event(GdkEventKey* event) {
  stopGliding();
  auto adjustment = get_vadjustment();
  const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  const bool control = modifiers == GDK_CONTROL_MASK;
  if (modifiers == 0 || control) {
    const double page = std::max(adjustment->get_page_increment(), 1.0);
    const double all = adjustment->get_upper() - adjustment->get_lower();
    switch (event->keyval) {
      case GDK_KEY_Page_Up:
      case GDK_KEY_KP_Page_Up:
        if (control) break;
        scrollBy(-page);
        return true;
      case GDK_KEY_Page_Down:
      case GDK_KEY_KP_Page_Down:
        if (control) break;
        scrollBy(page);
        return true;
      case GDK_KEY_Home:
      case GDK_KEY_KP_Home:
        scrollBy(-all);
        return true;
      case GDK_KEY_End:
      case GDK_KEY_KP_End:
        scrollBy(all);
        return true;
      case GDK_KEY_Up:
      case GDK_KEY_KP_Up:
        if (!control) break;
        scrollBy(-std::max(adjustment->get_step_increment(), 1.0));
        return true;
      case GDK_KEY_Down:
      case GDK_KEY_KP_Down:
        if (!control) break;
        scrollBy(std::max(adjustment->get_step_increment(), 1.0));
        return true;
      default:
        break;
    }
  }
  return Gtk::Viewport::on_key_press_event(event);
}

}  // namespace mensalo

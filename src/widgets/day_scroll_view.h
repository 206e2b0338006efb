#pragma once

#include <gtkmm/gesturedrag.h>
#include <gtkmm/gestureswipe.h>
#include <gtkmm/viewport.h>

#include <memory>

namespace mensalo {

class AnimatedValue;

// A vertical scroll view without scrollbars of its own, for the day pages whose scrollbar stands
// at the pager's edge: the wheel, the touchpad, a finger drawn up or down a touchscreen (a flick
// glides on) and the keys a scrolled window answers to move its vertical adjustment; sideways
// turns and drags are left to the pager. A scrolled window makes two scrollbars that are never
// shown and follows its adjustment through them, which was a good part of building and laying
// out a page.
class DayScrollView : public Gtk::Viewport {
 public:
  // `vadjustment`: the adjustment to scroll (null: its own).
  explicit DayScrollView(const Glib::RefPtr<Gtk::Adjustment>& vadjustment = {});
  ~DayScrollView() override;

  // A flick faster than this (px/s) glides on after the finger lifts.
  static constexpr double kGlideFromSpeed = 200;
  // A glide lasts this long and starts at the finger's speed.
  static constexpr int kGlideMs = 900;

  // Moves the content by `pixels` (positive: down), within the adjustment's range.
  void scrollBy(double pixels);
  // How far one wheel step scrolls: more for a taller view, less than in proportion, as a
  // scrolled window does.
  double wheelStep() const;

 protected:
  // As tall as it is given, whatever its content's height: the content scrolls. As wide as the
  // content needs, which never scrolls sideways.
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  bool on_scroll_event(GdkEventScroll* event) override;
  bool on_key_press_event(GdkEventKey* event) override;

 private:
  // The value within the adjustment's range.
  double clamped(double value) const;
  void onTouchDragUpdate(double dx, double dy);
  void glide(double fingerSpeed);
  void stopGliding();

  Glib::RefPtr<Gtk::GestureDrag> touchDrag_;
  Glib::RefPtr<Gtk::GestureSwipe> touchSwipe_;
  // Whether the finger now down scrolls the day, and whether the last one did.
  bool touchScrolling_ = false;
  bool touchScrolled_ = false;
  double touchStartValue_ = 0;
  std::unique_ptr<AnimatedValue> glide_;
  bool gliding_ = false;
};

}  // namespace mensalo

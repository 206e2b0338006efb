#pragma once

#include <gtkmm/button.h>

namespace mensalo {

// A button that a page shows dozens of times: inside a container with a `ButtonPointerArea` it
// has no GdkWindow of its own (the toolkit's button makes an input window each, which every
// realize, map, move and frame of the page pays for) and the area takes the pointer for it;
// elsewhere it keeps the toolkit's own. Either way a press and release over it click it, and the
// pointer over it reaches `onPointerOver`, `onPointerLeft` and `onPointerDown`. Keys, focus and
// what a screen reader finds are the toolkit's button's.
class WindowlessButton : public Gtk::Button {
 public:
  // Whether it went without a window of its own when it was last realized.
  bool windowless() const { return windowless_; }

  // What the area tells the button under the pointer, in the button's own coordinates.
  void pointerOver(double x, double y) { onPointerOver(x, y); }
  void pointerLeft() { onPointerLeft(); }
  void pointerDown() { onPointerDown(); }
  // The cursor over the button (a name such as "pointer"); null: the window's own.
  virtual const char* cursorName() const { return nullptr; }

 protected:
  WindowlessButton() = default;

  virtual void onPointerOver(double, double) {}
  virtual void onPointerLeft() {}
  // A press came down on it, before it is clicked.
  virtual void onPointerDown() {}

  void on_realize() override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  bool on_enter_notify_event(GdkEventCrossing* event) override;
  bool on_motion_notify_event(GdkEventMotion* event) override;
  bool on_leave_notify_event(GdkEventCrossing* event) override;
  bool on_button_press_event(GdkEventButton* event) override;

 private:
  bool windowless_ = false;
};

}  // namespace mensalo

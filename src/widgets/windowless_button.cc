#include "src/widgets/windowless_button.h"

#include "src/widgets/button_pointer_area.h"

namespace mensalo {

void WindowlessButton::on_realize() {
  windowless_ = ButtonPointerArea::of(*this) != nullptr;
  if (!windowless_) {
    Gtk::Button::on_realize();
    if (const char* name = cursorName()) {
      if (GdkWindow* input = gtk_button_get_event_window(gobj())) {
        GdkCursor* cursor = gdk_cursor_new_from_name(gdk_window_get_display(input), name);
        gdk_window_set_cursor(input, cursor);
        if (cursor != nullptr) g_object_unref(cursor);
      }
    }
    return;
  }
  // Realized as a widget without a window: it draws on its parent's and makes no input window.
  // The toolkit's button copes without one everywhere but in its allocation (below).
  GTK_WIDGET_CLASS(g_type_class_peek(GTK_TYPE_BIN))->realize(GTK_WIDGET(gobj()));
}

void WindowlessButton::on_size_allocate(Gtk::Allocation& allocation) {
  if (!windowless_ || !get_realized()) {
    Gtk::Button::on_size_allocate(allocation);
    return;
  }
  // The toolkit's button moves its input window when it is realized; without one it is laid out
  // as an unrealized button is, which is all the rest of its allocation.
  set_realized(false);
  Gtk::Button::on_size_allocate(allocation);
  set_realized(true);
}

// With a window of its own the toolkit tells the button where the pointer is; with none the area
// does.
bool WindowlessButton::on_enter_notify_event(GdkEventCrossing* event) {
  if (!windowless_) onPointerOver(event->x, event->y);
  return Gtk::Button::on_enter_notify_event(event);
}

bool WindowlessButton::on_motion_notify_event(GdkEventMotion* event) {
  if (!windowless_) onPointerOver(event->x, event->y);
  return Gtk::Button::on_motion_notify_event(event);
}

bool WindowlessButton::on_leave_notify_event(GdkEventCrossing* event) {
  if (!windowless_) onPointerLeft();
  return Gtk::Button::on_leave_notify_event(event);
}

bool WindowlessButton::on_button_press_event(GdkEventButton* event) {
  if (!windowless_) onPointerDown();
  return Gtk::Button::on_button_press_event(event);
}

}  // namespace mensalo

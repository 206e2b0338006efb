/*
 * Lays a GDK window that only receives input over a widget's allocation. create makes it hidden
 * and destroy removes it; in between, the other methods act on the stored pointer, and they do
 * nothing while it is null.
 */
#include "src/widgets/input_window.h"

#include <gtkmm/widget.h>

namespace mensalo {

void InputWindow::create(Gtk::Widget& owner, int events, const char* cursorName) {
  GtkWidget* widget = GTK_WIDGET(owner.gobj());
  GtkAllocation a;
  gtk_widget_get_allocation(widget, &a);
  GdkWindowAttr attributes{};
  attributes.window_type = GDK_WINDOW_CHILD;
  attributes.wclass = GDK_INPUT_ONLY;
  attributes.x = a.x;
  attributes.y = a.y;
  attributes.width = a.width;
  attributes.height = a.height;
  attributes.event_mask = gtk_widget_get_events(widget) | events;
  attributes.cursor = cursorName != nullptr
                          ? gdk_cursor_new_from_name(gtk_widget_get_display(widget), cursorName)
                          : nullptr;
  // GDK reads the position and cursor from the attributes only when the mask names them.
  const int mask = GDK_WA_X | GDK_WA_Y | (attributes.cursor != nullptr ? GDK_WA_CURSOR : 0);
  window_ = gdk_window_new(gtk_widget_get_window(widget), &attributes, mask);
  // The new window holds its own reference to the cursor, so the one made here is given back.
  if (attributes.cursor != nullptr) g_object_unref(attributes.cursor);
  // Registering routes the window's events to the widget; destroy undoes it before the window
  // goes.
  gtk_widget_register_window(widget, window_);
}

void InputWindow::destroy(Gtk::Widget& owner) {
  if (window_ == nullptr) return;
  gtk_widget_unregister_window(GTK_WIDGET(owner.gobj()), window_);
  gdk_window_destroy(window_);
  window_ = nullptr;
}

void InputWindow::show() {
  if (window_ != nullptr) gdk_window_show(window_);
}

void InputWindow::hide() {
  if (window_ != nullptr) gdk_window_hide(window_);
}

void InputWindow::place(const Gtk::Allocation& allocation) {
  if (window_ == nullptr) return;
  gdk_window_move_resize(window_, allocation.get_x(), allocation.get_y(), allocation.get_width(),
                         allocation.get_height());
}

}  // namespace mensalo

/*
 * Turns a weak reference back into a widget pointer, or null once the object, its C++ wrapper, its
 * window or its dialog host is gone.
 */
#include "src/screens/login/login_context_handle.h"

#include "src/widgets/dialog_host.h"

namespace mensalo {

Gtk::Widget* ContextHandle::attached() {
  auto* object = static_cast<GObject*>(g_weak_ref_get(&ref_));
  if (object == nullptr) return nullptr;
  auto* widget = dynamic_cast<Gtk::Widget*>(Glib::ObjectBase::_get_current_wrapper(object));
  g_object_unref(object);
  if (widget == nullptr) return nullptr;
  GtkWidget* top = gtk_widget_get_toplevel(widget->gobj());
  // GTK returns the topmost ancestor even when it is no window, so a detached widget is caught
  // only by this second test.
  if (top == nullptr || !gtk_widget_is_toplevel(top)) return nullptr;
  return DialogHost::of(*widget) != nullptr ? widget : nullptr;
}

}  // namespace mensalo

#pragma once

#include <glib-object.h>
#include <gtkmm/widget.h>

namespace mensalo::ui {

// A widget that may go while a wait runs: it is handed out only while its object lives.
class WeakWidget {
 public:
  explicit WeakWidget(Gtk::Widget& widget) { g_weak_ref_init(&ref_, widget.gobj()); }
  ~WeakWidget() { g_weak_ref_clear(&ref_); }
  WeakWidget(const WeakWidget&) = delete;
  WeakWidget& operator=(const WeakWidget&) = delete;

  // The widget, or null once it is gone.
  Gtk::Widget* get() {
    auto* object = static_cast<GObject*>(g_weak_ref_get(&ref_));
    if (object == nullptr) return nullptr;
    auto* widget = dynamic_cast<Gtk::Widget*>(Glib::ObjectBase::_get_current_wrapper(object));
    g_object_unref(object);
    return widget;
  }

 private:
  GWeakRef ref_;
};

}  // namespace mensalo::ui

#pragma once

#include <glib-object.h>
#include <gtkmm/widget.h>

namespace mensalo {

// A screen position that may go away while a sign-in runs: the widget is handed out only while
// its C++ object lives and it is still shown in a window with a dialog layer.
class ContextHandle {
 public:
  explicit ContextHandle(Gtk::Widget& widget) { g_weak_ref_init(&ref_, widget.gobj()); }
  ~ContextHandle() { g_weak_ref_clear(&ref_); }
  ContextHandle(const ContextHandle&) = delete;
  ContextHandle& operator=(const ContextHandle&) = delete;

  Gtk::Widget* attached();

 private:
  GWeakRef ref_;
};

}  // namespace mensalo

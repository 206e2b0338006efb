#include "src/widgets/discard_widget.h"

#include <gtkmm/container.h>

#include <memory>

#include "mensalo/async/scheduler.h"

namespace mensalo {

void discardChild(Gtk::Container& parent, Gtk::Widget& child) {
  parent.remove(child);
  // Watched until then: one placed somewhere again meanwhile, or freed by whoever held it, is
  // left alone.
  auto object = std::make_shared<gpointer>(child.gobj());
  g_object_add_weak_pointer(G_OBJECT(child.gobj()), object.get());
  Gtk::Widget* widget = &child;
  Scheduler::current().post([object, widget]() {
    if (*object == nullptr) return;
    g_object_remove_weak_pointer(G_OBJECT(*object), object.get());
    if (gtk_widget_get_parent(GTK_WIDGET(*object)) == nullptr) delete widget;
  });
}

void discardChildren(Gtk::Container& parent) {
  for (Gtk::Widget* child : parent.get_children())
    discardChild(parent, *child);
}

}  // namespace mensalo

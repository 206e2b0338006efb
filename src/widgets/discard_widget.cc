#include "src/widgets/discard_widget.h"

#include <gtkmm/container.h>

#include "mensalo/async/scheduler.h"

namespace mensalo {

void discardChild(Gtk::Container& parent, Gtk::Widget& child) {
  parent.remove(child);
  Gtk::Widget* widget = &child;
  Scheduler::current().post([widget]() { delete widget; });
}

void discardChildren(Gtk::Container& parent) {
  for (Gtk::Widget* child : parent.get_children())
    discardChild(parent, *child);
}

}  // namespace mensalo

#include "src/widgets/accessible_name.h"

#include <gtkmm/widget.h>

namespace mensalo {

void setAccessibleName(Gtk::Widget& widget, const std::string& name) {
  if (AtkObject* accessible = gtk_widget_get_accessible(widget.gobj())) {
    atk_object_set_name(accessible, name.c_str());
  }
}

std::string accessibleName(Gtk::Widget& widget) {
  AtkObject* accessible = gtk_widget_get_accessible(widget.gobj());
  const char* name = accessible != nullptr ? atk_object_get_name(accessible) : nullptr;
  return name != nullptr ? name : "";
}

}  // namespace mensalo

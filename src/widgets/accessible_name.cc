/*
 * Sets and reads a widget's ATK name; reading asks the accessible object, so a name it derives
 * itself is returned too.
 */
#include "src/widgets/accessible_name.h"

#include <gtkmm/widget.h>

#include "src/widgets/accessibility.h"

namespace mensalo {

void setAccessibleName(Gtk::Widget& widget, const std::string& name) {
  a11y::setName(widget, name);
}

std::string accessibleName(Gtk::Widget& widget) {
  AtkObject* accessible = gtk_widget_get_accessible(widget.gobj());
  const char* name = accessible != nullptr ? atk_object_get_name(accessible) : nullptr;
  // A std::string must not be built from null.
  return name != nullptr ? name : "";
}

}  // namespace mensalo

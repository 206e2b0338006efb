#pragma once

#include <string>

namespace Gtk {
class Widget;
}

namespace mensalo {

// The name a screen reader announces for the widget.
void setAccessibleName(Gtk::Widget& widget, const std::string& name);
// The name set for the widget, empty without one.
std::string accessibleName(Gtk::Widget& widget);

}  // namespace mensalo

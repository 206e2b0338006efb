#pragma once

namespace Gtk {
class Widget;
}

namespace mensalo {

// The registration searches start right at the top of their area, whatever the route or window.
struct RegistrationSearchLayout {
  static int topPaddingFor(const Gtk::Widget&) { return 0; }
};

}  // namespace mensalo

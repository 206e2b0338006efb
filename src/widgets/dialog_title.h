#pragma once

#include <gtkmm/box.h>

#include <optional>
#include <string>

namespace mensalo {

// The title row of a dialog: the title in bold primary text and a close button that closes the
// top dialog.
class DialogTitle : public Gtk::Box {
 public:
  explicit DialogTitle(std::optional<std::string> title);

 private:
  void restyle();
};

}  // namespace mensalo

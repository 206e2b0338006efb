#pragma once

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/switch.h>

#include <functional>
#include <string>

namespace mensalo {

// A setting as one row: title and subtitle on the leading side, the switch on the trailing one,
// in the theme's colours (the theme's switch rule). Screen readers hear the title as the switch's
// name.
class SwitchRow : public Gtk::Box {
 public:
  SwitchRow(const std::string& title, const std::string& subtitle, bool active);

  Gtk::Switch& toggle() { return switch_; }
  bool active() const { return switch_.get_active(); }
  // Called with the new value each time the user flips the switch.
  void onChanged(std::function<void(bool)> changed);

 private:
  void restyle();

  Gtk::Box texts_{Gtk::ORIENTATION_VERTICAL, 2};
  Gtk::Label title_;
  Gtk::Label subtitle_;
  Gtk::Switch switch_;
};

}  // namespace mensalo

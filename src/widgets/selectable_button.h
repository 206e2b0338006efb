#pragma once

#include <glibmm/extraclassinit.h>
#include <gtkmm/button.h>

namespace mensalo {

// A button of a group of destinations (drawer entries, tabs): assistive technology hears which
// one is the page shown.
class SelectableButton : public Glib::ExtraClassInit, public Gtk::Button {
 public:
  explicit SelectableButton(bool current = false);
  void setCurrent(bool current);
};

}  // namespace mensalo

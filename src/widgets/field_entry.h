#pragma once

#include <glibmm/extraclassinit.h>
#include <gtkmm/entry.h>

namespace mensalo {

// The entry of a form field: assistive technology also learns whether it must be filled in and
// whether its text was refused (a11y::setRequired, a11y::setInvalid).
class FieldEntry : public Glib::ExtraClassInit, public Gtk::Entry {
 public:
  FieldEntry();
};

}  // namespace mensalo

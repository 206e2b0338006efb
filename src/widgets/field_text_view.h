#pragma once

#include <glibmm/extraclassinit.h>
#include <gtkmm/textview.h>

namespace mensalo {

// The text view of a form field of several lines: assistive technology also learns whether it
// must be filled in and whether its text was refused (a11y::setRequired, a11y::setInvalid).
class FieldTextView : public Glib::ExtraClassInit, public Gtk::TextView {
 public:
  FieldTextView();
};

}  // namespace mensalo

#pragma once

#include <glibmm/extraclassinit.h>
#include <gtkmm/button.h>

#include "src/widgets/windowless_button.h"

namespace Gtk {
class Label;
}  // namespace Gtk

namespace mensalo {

struct Color;

// A button that draws nothing of the theme's own (the calendar paints what it needs), through
// one style sheet for the whole display: a page holds hundreds of them, and a style sheet per
// widget would cost its style lookups every time.
void makeBareButton(Gtk::Button& button);

// A control of a dish card: a button named apart from the toolkit's ("dishcardpart"), so that none
// of the theme's many button rules is matched, kept and animated for each of the dozens on a page.
// It draws nothing of the theme's own but the focus ring, and in a day column it has no window of
// its own (the column's meal groups take the pointer for it). The class deriving from it names
// its own type (Glib::ObjectBase("...")), which takes the name.
class CardPartButton : public Glib::ExtraClassInit, public WindowlessButton {
 protected:
  CardPartButton();
};

// The label in the colour (and, when above 0, the pixel size) through Pango attributes.
void colorLabel(Gtk::Label& label, Color color, double pixelSize = 0);

}  // namespace mensalo

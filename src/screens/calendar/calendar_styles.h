#pragma once

namespace Gtk {
class Button;
class Label;
}  // namespace Gtk

namespace mensalo {

struct Color;

// A button that draws nothing of the theme's own (the calendar paints what it needs), through
// one style sheet for the whole display: a page holds hundreds of them, and a style sheet per
// widget would cost its style lookups every time.
void makeBareButton(Gtk::Button& button);

// The label in the colour (and, when above 0, the pixel size) through Pango attributes.
void colorLabel(Gtk::Label& label, Color color, double pixelSize = 0);

}  // namespace mensalo

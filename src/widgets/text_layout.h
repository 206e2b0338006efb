#pragma once

#include <pangomm/layout.h>

#include <optional>
#include <string>

#include "src/themes/theme.h"

namespace Gtk {
class Label;
class Widget;
}  // namespace Gtk

namespace mensalo {

// The user's text scale: the display's font resolution against 96 dpi, never below 1. Labels
// grow with it by themselves; text drawn with Cairo multiplies its sizes by it.
double textScaleFactor(const Gtk::Widget& widget);

// A font for a text style of the theme (the theme's family where the style names none), its
// size multiplied by scale.
Pango::FontDescription fontFor(const TextStyle& style, const Theme& theme, double scale);

// A one-paragraph layout of the text in the widget's Pango context.
Glib::RefPtr<Pango::Layout> layoutFor(Gtk::Widget& widget, const std::string& text,
                                      const TextStyle& style, const Theme& theme, double scale);

// Gives the label the text style through Pango attributes, in the colour when one is given: far
// cheaper than a style sheet per label where a list holds hundreds of them.
void applyTextStyle(Gtk::Label& label, const TextStyle& style, const Theme& theme,
                    std::optional<Color> color = std::nullopt);
// A new managed label with the style applied.
Gtk::Label* makeStyledLabel(const std::string& text, const TextStyle& style, const Theme& theme,
                            std::optional<Color> color = std::nullopt);

}  // namespace mensalo

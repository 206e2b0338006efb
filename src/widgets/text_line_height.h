#pragma once

#include <optional>

namespace Gtk {
class Label;
}

namespace mensalo {

struct TextStyle;

// GTK 3's style sheets know no line height. Labels that carry a text style's class ("text-<name>",
// "list-tile-title", "list-tile-subtitle") get the style's line height of the current theme as a
// Pango attribute whenever their style is updated. Idempotent; the theme calls it.
void followTextLineHeights();

// The line height of `style` on one label (for labels styled directly), scaled with the label's
// text; a style without one removes it.
void applyLineHeight(Gtk::Label& label, const TextStyle& style, double scale = 1);

// Gives a label a text style: its CSS declarations and its line height.
void styleLabel(Gtk::Label& label, const TextStyle& style);

// The line height in logical pixels a style asks for: its height factor times its size.
std::optional<double> lineHeightOf(const TextStyle& style);

}  // namespace mensalo

#pragma once

#include <gdk/gdk.h>

namespace Gtk {
class Widget;
}

// Keyboard focus inside a region of the window (an open dialog, an open drawer): Tab and
// Shift+Tab stay inside it and wrap at its ends.
namespace mensalo::focus {

// Whether the key is Tab (backward: with Shift).
bool isTab(const GdkEventKey* event, bool& backward);
// Moves the focus to the region's next (previous) control in reading order, from its last
// (first) one back to its first (last). False when the region holds no control.
bool moveWithin(Gtk::Widget& region, bool backward);
// Focuses the region's first text field, else (or without preferField) its first control.
bool focusFirst(Gtk::Widget& region, bool preferField = true);
// Whether the window's focus lies inside the region.
bool holdsFocus(Gtk::Widget& region);
// Focuses the region's first shown input that a failed check marked (style class "error"), in
// reading order; false when there is none.
bool focusFirstInError(Gtk::Widget& region);

}  // namespace mensalo::focus

#pragma once

#include <gdk/gdk.h>

#include <functional>
#include <vector>

namespace Gtk {
class Overlay;
class Widget;
}  // namespace Gtk

// Keyboard focus inside a region of the window (an open dialog, an open drawer): Tab and
// Shift+Tab stay inside it and wrap at its ends.
namespace mensalo::focus {

// Whether the key is Tab (backward: with Shift).
bool isTab(const GdkEventKey* event, bool& backward);
// Whether the key presses the focused button: Enter or Space.
bool pressesButton(const GdkEventKey* event);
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

// Tab reads a field with widgets laid over its end as it is seen: the parts in the order given
// (the field, then what lies over its end). The overlay's own order sorts its children by the
// windows they draw in, which puts what lies over the field before the field. The parts are asked
// for at each move, so that a part added later takes its place.
void readOverlayInOrder(Gtk::Overlay& overlay, std::function<std::vector<Gtk::Widget*>()> parts);

// Keeps the focused control of the widget's window in view: whenever the focus moves, every view
// that scrolls around the control (a viewport) moves by the least that shows it whole, its focus
// ring included. Views whose content keeps its focus in view by itself (a focus adjustment) are
// left to it. Once per window; a widget not yet in one installs it when it gets there.
void keepFocusInView(Gtk::Widget& inWindow);
// Scrolls the views around the widget so that it shows whole.
void scrollIntoView(Gtk::Widget& widget);

}  // namespace mensalo::focus

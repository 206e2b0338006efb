#pragma once

#include <cairomm/context.h>

namespace Gtk {
class Widget;
}

namespace mensalo {

// Draws the widget into the context as it stands. What in it waits for its layout (a part that
// asked for another size since the last frame) is laid out first, in the widget's present place:
// GTK draws nothing of a widget that waits, and the window itself lays nothing out while it waits
// for the display server to confirm a new size.
void drawWidgetNow(Gtk::Widget& widget, const Cairo::RefPtr<Cairo::Context>& cr);

}  // namespace mensalo

#pragma once

#include <memory>

namespace Gtk {
class Widget;
}

namespace mensalo {

class CalendarScreenContext;

// The calendar service's view of a screen in the window: its dialogs go to the window's dialog
// layer, its settings are those of the nearest service provider. The root installs this factory.
std::shared_ptr<CalendarScreenContext> makeCalendarScreenContext(Gtk::Widget& screen);

}  // namespace mensalo

#pragma once

#include <any>
#include <string>

namespace Gtk {
class Widget;
}

namespace mensalo {

// The text of a result card.
Gtk::Widget* searchCardText(const std::string& text);
// Closes the search page with the chosen item, when it is still on screen.
void closeSearchWith(Gtk::Widget& page, std::any item);

}  // namespace mensalo

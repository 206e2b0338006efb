#pragma once

#include <any>
#include <string>

namespace Gtk {
class Widget;
}

namespace mensalo {

class RegistrationService;

// The registration service of the provider above the context, else the process-wide one.
RegistrationService& registrationServiceOf(Gtk::Widget& context);
// The text of a result card.
Gtk::Widget* searchCardText(const std::string& text);
// Closes the search page with the chosen item, when it is still on screen.
void closeSearchWith(Gtk::Widget& page, std::any item);

}  // namespace mensalo

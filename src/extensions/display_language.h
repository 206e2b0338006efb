#pragma once

#include <string>

namespace Gtk {
class Widget;
}

namespace mensalo {

// The language dates, numbers and amounts are written in where a widget shows them: the language
// of the catalogue its texts come from (AppLocalizations::of), else German, the catalogue's own
// fallback. Never the process locale, so a German text never carries an English date.
std::string displayLanguageOf(const Gtk::Widget& context);
// The same for code without a widget: the language of the process-wide catalogue.
std::string displayLanguage();

}  // namespace mensalo

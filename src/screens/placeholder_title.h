#pragma once

#include <functional>
#include <string>

namespace mensalo {

class AppLocalizations;
class Screen;

// The title text of a page in a catalogue.
using TitleText = std::function<std::string(const AppLocalizations&)>;

// Shows the page's title at its top, in the catalogue of the place where the page sits (empty
// text without one), until the page's own content is built.
void showPlaceholderTitle(Screen& screen, TitleText title);

}  // namespace mensalo

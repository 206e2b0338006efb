#pragma once

#include <string>
#include <vector>

#include "mensalo/wamp/json.h"

namespace mensalo::simulator {

// A one-page PDF with a bold title and lines of text (Latin-1 letters, "€", dashes and quotes).
wamp::Bytes simplePdf(const std::string& title, const std::vector<std::string>& lines);

}  // namespace mensalo::simulator

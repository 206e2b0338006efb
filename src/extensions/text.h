#pragma once

#include <string>
#include <string_view>

namespace mensalo {

// ASCII white space (space, tab, line feed, carriage return, form feed, vertical tab) removed at
// both ends: the trimming rule of the records, the backend's texts and the user's input.
std::string trimmed(std::string_view text);
// True when nothing but ASCII white space is left: trimmed(text) would be empty.
bool isBlank(std::string_view text);
// Unicode white space (a byte-order mark included) removed at both ends of valid UTF-8, for the
// hand-written texts of the maintenance notices.
std::string trimmedUnicode(std::string_view text);
// The text with "&", "<", ">", '"' and "'" written as character references, so that it stays
// text inside HTML.
std::string escapedHtml(std::string_view text);

}  // namespace mensalo

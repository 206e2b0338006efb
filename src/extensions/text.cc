/*
 * Trims, tests and escapes UTF-8 text. The ASCII functions work on bytes, which is enough because
 * no byte of a multi-byte character equals an ASCII blank.
 */
#include "src/extensions/text.h"

#include <glib.h>

namespace mensalo {
namespace {

constexpr std::string_view kAsciiSpace = " \t\n\r\f\v";

// Also counts the no-break space (U+00A0) and the byte order mark (U+FEFF).
bool isUnicodeSpace(gunichar c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000 || c == 0xFEFF;
}

}  // namespace

std::string trimmed(std::string_view text) {
  auto begin = text.find_first_not_of(kAsciiSpace);
  if (begin == std::string_view::npos) return {};
  auto end = text.find_last_not_of(kAsciiSpace);
  return std::string(text.substr(begin, end - begin + 1));
}

bool isBlank(std::string_view text) {
  return text.find_first_not_of(kAsciiSpace) == std::string_view::npos;
}

// Needs valid UTF-8, since GLib decodes the characters without checking them.
std::string trimmedUnicode(std::string_view text) {
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  while (begin < end && isUnicodeSpace(g_utf8_get_char(begin)))
    begin = g_utf8_next_char(begin);
  while (end > begin) {
    // Steps back a whole character, so the cut never falls inside one.
    const char* prev = g_utf8_find_prev_char(begin, end);
    if (prev == nullptr || !isUnicodeSpace(g_utf8_get_char(prev))) break;
    end = prev;
  }
  return std::string(begin, end);
}

std::string escapedHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Looks at each input character once, so added entities are not escaped again; entities already
  // in the input are.
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace mensalo

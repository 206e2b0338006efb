/*
 * Cleans typed IBAN text to capital letters and digits, and cuts text to a maximum length, moving
 * the selection along in both cases. Offsets and limits count UTF-8 characters, not bytes, so both
 * functions first look up where each character begins.
 */
#include "src/extensions/iban_text_input_formatter.h"

#include <algorithm>
#include <vector>

namespace mensalo {
namespace {

// The byte offsets at which the characters of a UTF-8 text begin, and its end.
std::vector<std::size_t> characterStarts(const std::string& text) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character and are skipped.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  // The extra end entry makes starts[i + 1] valid for the last character, and the character count
  // is therefore size() - 1.
  starts.push_back(text.size());
  return starts;
}

}  // namespace

TextEditingValue IbanTextInputFormatter::formatEditUpdate(const TextEditingValue&,
                                                          const TextEditingValue& newValue) {
  if (newValue.text.empty()) return newValue;
  const std::vector<std::size_t> starts = characterStarts(newValue.text);
  const std::size_t characters = starts.size() - 1;
  TextEditingValue out;
  // removedBefore[i]: the characters dropped among the first i.
  std::vector<std::size_t> removedBefore(characters + 1, 0);
  for (std::size_t i = 0; i < characters; ++i) {
    removedBefore[i + 1] = removedBefore[i];
    bool single = starts[i + 1] - starts[i] == 1;
    char c = newValue.text[starts[i]];
    if (single && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
      out.text += c;
    } else if (single && c >= 'a' && c <= 'z') {
      out.text += static_cast<char>(c - 'a' + 'A');
    } else {
      ++removedBefore[i + 1];
    }
  }
  // Shifts an offset left by the characters dropped before it. For "de 12-3" the output is
  // "DE123", and offset 5 becomes 5 - 1 = 4, still just after the 2.
  auto moved = [&](std::size_t offset) {
    offset = std::min(offset, characters);
    return std::min(offset - removedBefore[offset], out.text.size());
  };
  out.selectionBase = moved(newValue.selectionBase);
  out.selectionExtent = moved(newValue.selectionExtent);
  return out;
}

TextEditingValue limitLength(const TextEditingValue& value, std::size_t limit) {
  const std::vector<std::size_t> starts = characterStarts(value.text);
  if (starts.size() - 1 <= limit) return value;
  TextEditingValue out;
  // Cutting at a character start never splits a character: "Grüße" with limit 3 is cut at byte 4
  // and leaves "Grü".
  out.text = value.text.substr(0, starts[limit]);
  out.selectionBase = std::min(value.selectionBase, limit);
  out.selectionExtent = std::min(value.selectionExtent, limit);
  return out;
}

}  // namespace mensalo

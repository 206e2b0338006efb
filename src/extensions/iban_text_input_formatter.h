#pragma once

#include <cstddef>
#include <string>

namespace mensalo {

// A text with its selection, offsets counted in characters.
struct TextEditingValue {
  std::string text;
  std::size_t selectionBase = 0;
  std::size_t selectionExtent = 0;

  bool operator==(const TextEditingValue&) const = default;
};

// Keeps only letters and digits of what is typed or pasted, in upper case, and moves the
// selection over what was dropped before it.
struct IbanTextInputFormatter {
  static TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                           const TextEditingValue& newValue);
};

// Cuts a text to its first `limit` characters, the selection clamped to it.
TextEditingValue limitLength(const TextEditingValue& value, std::size_t limit);

}  // namespace mensalo

// Arbitrary typed or pasted text into the IBAN field's formatter, its length limit and the
// validator. The first two bytes place the selection. Whatever comes in, the field holds only
// upper-case letters and digits with the selection inside it, and a valid IBAN passes its check.
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "src/extensions/iban_text_input_formatter.h"
#include "src/extensions/iban_validator.h"

namespace {

bool wellFormed(const mensalo::TextEditingValue& value) {
  for (char c : value.text) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return value.selectionBase <= value.text.size() && value.selectionExtent <= value.text.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  mensalo::TextEditingValue typed;
  typed.text.assign(reinterpret_cast<const char*>(data) + 2, size - 2);
  typed.selectionBase = data[0];
  typed.selectionExtent = data[1];

  auto formatted = mensalo::IbanTextInputFormatter::formatEditUpdate({}, typed);
  if (!typed.text.empty()) {
    if (!wellFormed(formatted)) __builtin_trap();
    // Formatting what is already formatted changes nothing.
    if (mensalo::IbanTextInputFormatter::formatEditUpdate(formatted, formatted) != formatted)
      __builtin_trap();
    // The field's text is always UTF-8; there the field keeps what is sent.
    if (g_utf8_validate(typed.text.data(), static_cast<gssize>(typed.text.size()), nullptr) &&
        formatted.text != mensalo::IbanValidator::electronicFormat(typed.text))
      __builtin_trap();
  }
  const std::size_t limit =
      mensalo::IbanValidator::lengthFor(std::string_view(formatted.text).substr(0, 2)).value_or(34);
  auto limited = mensalo::limitLength(formatted, limit);
  if (!typed.text.empty() && (!wellFormed(limited) || limited.text.size() > limit))
    __builtin_trap();
  mensalo::limitLength(typed, data[0]);

  const std::string electronic = mensalo::IbanValidator::electronicFormat(typed.text);
  mensalo::IbanValidator::mod97(typed.text);
  if (mensalo::IbanValidator::isValid(typed.text)) {
    // Valid text holds only letters, digits and blanks, so its electronic form is the IBAN.
    if (mensalo::IbanValidator::mod97(electronic) != 1) __builtin_trap();
    if (mensalo::IbanValidator::lengthFor(electronic.substr(0, 2)) != electronic.size())
      __builtin_trap();
  }
  return 0;
}

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mensalo {

// IBANs by the ISO 13616 registry: country, length and BBAN structure, and the mod-97 check.
struct IbanValidator {
  // Blanks are ignored; letters count in either case.
  static bool isValid(std::string_view iban);
  // The length of the country's IBANs, none for a country outside the registry.
  static std::optional<std::size_t> lengthFor(std::string_view countryCode);
  // The form that is sent: every character other than a letter or digit dropped, upper case.
  static std::string electronicFormat(std::string_view text);
  // The ISO 7064 remainder (mod 97) of an IBAN in electronic form; none for other characters.
  static std::optional<int> mod97(std::string_view iban);
};

}  // namespace mensalo

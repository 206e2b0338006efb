#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mensalo {

// A locale as language, optional script and optional country ("de", "sr-Latn-RS").
struct Locale {
  std::string languageCode;
  std::string scriptCode;   // empty when none
  std::string countryCode;  // empty when none

  // The BCP 47 form: language, script and country joined by "-".
  std::string toLanguageTag() const;
  bool operator==(const Locale&) const = default;
};

// The language code in its current form: the deprecated codes a locale replaces ("iw", "in",
// "ji", "jw", "mo") become their successors; anything else stays as given.
std::string canonicalLanguageCode(std::string_view code);

// Reads a POSIX locale name (language[_territory][.codeset][@modifier]); none for "C", "POSIX"
// and anything that is not a locale name.
std::optional<Locale> parsePosixLocale(std::string_view name);

// The desktop's preferred locales, most preferred first, without repeats; empty when the desktop
// names none.
std::vector<Locale> platformLocales();

// The same, read through the given environment lookup (null for an unset variable).
std::vector<Locale> platformLocalesFrom(const std::function<const char*(const char*)>& getenv);

}  // namespace mensalo

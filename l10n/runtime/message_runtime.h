#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// The pieces the generated catalogue builds its messages from: plural and select choice and number
// formatting on ICU.
namespace mensalo::i18n {

enum class PluralForm { zero, one, two, few, many, other };

constexpr unsigned formBit(PluralForm form) {
  return 1u << static_cast<unsigned>(form);
}

// The form a count takes among the forms a message has: an exact 0 takes `zero` and an exact 1
// takes `one` when the message has them; otherwise the CLDR category of the count in the language,
// or `other` when the message lacks that form.
PluralForm pluralForm(std::string_view languageCode, double count, unsigned availableForms);

// The CLDR plural category of a count in a language ("one", "few", ...).
std::string pluralCategory(std::string_view languageCode, double count);

// Index of the case named by the value, else of the case named by the text after its last '.',
// else -1 (the `other` case).
int selectCase(std::string_view value, std::initializer_list<std::string_view> cases);

// The short compact decimal form of a number for a language ("12", "1.5K", "2,5").
std::string compactNumber(std::string_view languageCode, double value);
std::string compactNumber(std::string_view languageCode, std::int64_t value);

// A real number in plain digits: whole values without a fraction, others in their shortest form.
std::string plainNumber(double value);

// The lower-case language part of a locale written as "de", "de_AT", "de-AT" or "de_AT.UTF-8".
std::string languageCodeOf(std::string_view locale);

}  // namespace mensalo::i18n

/*
 * Checks bank account numbers against a table of national layouts and the mod-97 sum, and reduces
 * typed text to the plain form. Validation strips blanks, finds the layout by the first two
 * letters, compares length and then each character's kind, and only then works out the remainder.
 * The table is constant and the methods share no other state, so they can be called in whatever
 * order. Letters and digits are tested as ASCII without regard to the process locale.
 */
#include "src/extensions/iban_validator.h"

namespace mensalo {
namespace {

// The registry's BBAN structures: runs of a count and a kind, n digits, a upper-case letters,
// c letters or digits. The IBAN adds the country code and two check digits.
struct CountryFormat {
  // Two upper-case letters; the lookup raises the caller's code to upper case but compares this
  // text as it stands.
  const char* country;
  // The count comes before its kind: "8n10n" is eight digits and then ten, 18 characters in all.
  const char* bban;
};

// The lookup scans from the top and takes the first match, so the order of rows does not matter as
// long as no country appears twice.
constexpr CountryFormat kRegistry[] = {
    {"AD", "4n4n12c"},   {"AE", "3n16n"},         {"AL", "8n16c"},       {"AT", "5n11n"},
    {"AZ", "4a20c"},     {"BA", "3n3n8n2n"},      {"BE", "3n7n2n"},      {"BG", "4a4n2n8c"},
    {"BH", "4a14c"},     {"BI", "5n5n11n2n"},     {"BR", "8n5n10n1a1c"}, {"BY", "4c4n16c"},
    {"CH", "5n12c"},     {"CR", "4n14n"},         {"CY", "3n5n16c"},     {"CZ", "4n6n10n"},
    {"DE", "8n10n"},     {"DJ", "5n5n11n2n"},     {"DK", "4n9n1n"},      {"DO", "4c20n"},
    {"EE", "2n2n11n1n"}, {"EG", "4n4n17n"},       {"ES", "4n4n1n1n10n"}, {"FI", "3n11n"},
    {"FK", "2a12n"},     {"FO", "4n9n1n"},        {"FR", "5n5n11c2n"},   {"GB", "4a6n8n"},
    {"GE", "2a16n"},     {"GI", "4a15c"},         {"GL", "4n9n1n"},      {"GR", "3n4n16c"},
    {"GT", "4c20c"},     {"HR", "7n10n"},         {"HU", "3n4n1n15n1n"}, {"IE", "4a6n8n"},
    {"IL", "3n3n13n"},   {"IQ", "4a3n12n"},       {"IS", "4n2n6n10n"},   {"IT", "1a5n5n12c"},
    {"JO", "4a4n18c"},   {"KW", "4a22c"},         {"KZ", "3n13c"},       {"LB", "4n20c"},
    {"LC", "4a24c"},     {"LI", "5n12c"},         {"LT", "5n11n"},       {"LU", "3n13c"},
    {"LV", "4a13c"},     {"LY", "3n3n15n"},       {"MC", "5n5n11c2n"},   {"MD", "2c18c"},
    {"ME", "3n13n2n"},   {"MK", "3n10c2n"},       {"MN", "4n12n"},       {"MR", "5n5n11n2n"},
    {"MT", "4a5n18c"},   {"MU", "4a2n2n12n3n3a"}, {"NI", "4a20n"},       {"NL", "4a10n"},
    {"NO", "4n6n1n"},    {"OM", "3n16c"},         {"PK", "4a16c"},       {"PL", "8n16n"},
    {"PS", "4a21c"},     {"PT", "4n4n11n2n"},     {"QA", "4a21c"},       {"RO", "4a16c"},
    {"RS", "3n13n2n"},   {"RU", "9n5n15c"},       {"SA", "2n18c"},       {"SC", "4a2n2n16n3a"},
    {"SD", "2n12n"},     {"SE", "3n16n1n"},       {"SI", "5n8n2n"},      {"SK", "4n6n10n"},
    {"SM", "1a5n5n12c"}, {"SO", "4n3n12n"},       {"ST", "4n4n11n2n"},   {"SV", "4a20n"},
    {"TL", "3n14n2n"},   {"TN", "2n3n13n2n"},     {"TR", "5n1n16c"},     {"UA", "6n19c"},
    {"VA", "3n15n"},     {"VG", "4a16n"},         {"XK", "4n10n2n"},
};

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isUpper(char c) {
  return c >= 'A' && c <= 'Z';
}
// Bytes outside a to z come back unchanged, including those of multi-byte UTF-8 characters.
char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The pointer leads into the static table, so it stays valid and must not be freed; null means an
// unknown country or a code that is not two characters long.
const CountryFormat* formatOf(std::string_view country) {
  if (country.size() != 2) return nullptr;
  const char code[2] = {upper(country[0]), upper(country[1])};
  for (const CountryFormat& format : kRegistry) {
    if (format.country[0] == code[0] && format.country[1] == code[1]) return &format;
  }
  return nullptr;
}

// Calls visit(count, kind) for each run of the structure.
template <typename Visit>
void forEachRun(const char* bban, Visit visit) {
  std::size_t count = 0;
  for (const char* p = bban; *p != '\0'; ++p) {
    if (isDigit(*p)) {
      // Builds counts of several digits: for "16n" the count is 1, then 16, before the kind is
      // reached.
      count = count * 10 + static_cast<std::size_t>(*p - '0');
    } else {
      visit(count, *p);
      // Without the reset, the next run's digits would be appended to this count.
      count = 0;
    }
  }
}

std::size_t bbanLength(const char* bban) {
  std::size_t length = 0;
  forEachRun(bban, [&](std::size_t count, char) { length += count; });
  return length;
}

bool matchesKind(char c, char kind) {
  switch (kind) {
    case 'n':
      return isDigit(c);
    case 'a':
      return isUpper(c);
    // Takes in 'c', and with it every kind letter other than 'n' and 'a'.
    default:
      return isDigit(c) || isUpper(c);
  }
}

}  // namespace

std::optional<std::size_t> IbanValidator::lengthFor(std::string_view countryCode) {
  const CountryFormat* format = formatOf(countryCode);
  if (format == nullptr) return std::nullopt;
  // For DE this is 4 + 8 + 10 = 22.
  return 4 + bbanLength(format->bban);
}

std::string IbanValidator::electronicFormat(std::string_view text) {
  std::string out;
  for (char c : text) {
    char u = upper(c);
    if (isDigit(u) || isUpper(u)) out += u;
  }
  return out;
}

// Takes the remainder piece by piece, because the whole number would fit no integer type. The
// largest step is 96 * 100 + 35 = 9635, far within int.
std::optional<int> IbanValidator::mod97(std::string_view iban) {
  if (iban.size() < 4) return std::nullopt;
  int remainder = 0;
  auto feed = [&](char c) {
    if (isDigit(c)) {
      remainder = (remainder * 10 + (c - '0')) % 97;
    } else if (isUpper(c)) {
      // A letter stands for two digits, A for 10 up to Z for 35, so the remainder moves up two
      // places instead of one.
      remainder = (remainder * 100 + (c - 'A' + 10)) % 97;
    } else {
      return false;
    }
    return true;
  };
  // The country code and check digits go behind the account part.
  for (std::size_t i = 4; i < iban.size(); ++i) {
    if (!feed(iban[i])) return std::nullopt;
  }
  for (std::size_t i = 0; i < 4; ++i) {
    if (!feed(iban[i])) return std::nullopt;
  }
  return remainder;
}

bool IbanValidator::isValid(std::string_view text) {
  std::string iban;
  for (char c : text) {
    // Drops blanks only; a hyphen stays in and fails a later check, whereas electronicFormat would
    // remove it.
    if (c != ' ') iban += upper(c);
  }
  // Guards the reads of the first four characters below.
  if (iban.size() < 4) return false;
  const CountryFormat* format = formatOf(std::string_view(iban).substr(0, 2));
  if (format == nullptr || !isDigit(iban[2]) || !isDigit(iban[3])) return false;
  // Must come before the structure check, which indexes one character for each counted place and
  // relies on this length to stay in range.
  if (iban.size() != 4 + bbanLength(format->bban)) return false;
  std::size_t at = 4;
  bool structured = true;
  forEachRun(format->bban, [&](std::size_t count, char kind) {
    // After the first mismatch the remaining runs are still visited, but their loops end at once.
    for (std::size_t i = 0; i < count && structured; ++i, ++at) {
      structured = matchesKind(iban[at], kind);
    }
  });
  // A missing remainder compares unequal to 1, so it counts as invalid too.
  return structured && mod97(iban) == 1;
}

}  // namespace mensalo

/*
 * Finds the user's preferred languages from environment variables. The first variable with a value
 * is split at colons, each entry is parsed as a POSIX locale name, and the usable ones are
 * collected in order without repeats. Parsing does not replace outdated language codes; that is a
 * separate step for the caller.
 */
#include "src/extensions/platform_locales.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace mensalo {
namespace {

bool allOf(std::string_view text, int (*test)(int)) {
  // The character tests are undefined for negative values other than EOF, so a plain char has to
  // pass through unsigned char.
  return std::all_of(text.begin(), text.end(),
                     [test](char c) { return test(static_cast<unsigned char>(c)) != 0; });
}

std::string mapChars(std::string_view text, int (*map)(int)) {
  std::string out(text);
  for (char& c : out)
    c = static_cast<char>(map(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string canonicalLanguageCode(std::string_view code) {
  static const std::pair<std::string_view, std::string_view> kReplaced[] = {
      {"iw", "he"}, {"in", "id"}, {"ji", "yi"}, {"jw", "jv"}, {"mo", "ro"}};
  // Compares exactly, so an upper-case "IW" is returned unchanged.
  for (const auto& [old, current] : kReplaced) {
    if (code == old) return std::string(current);
  }
  return std::string(code);
}

std::string Locale::toLanguageTag() const {
  std::string tag = languageCode;
  if (!scriptCode.empty()) tag += "-" + scriptCode;
  if (!countryCode.empty()) tag += "-" + countryCode;
  return tag;
}

std::optional<Locale> parsePosixLocale(std::string_view name) {
  std::string_view modifier;
  // The modifier goes first and the codeset next: "sr_RS.UTF-8@latin" leaves "sr_RS". The codeset
  // must be gone before the split below, which would otherwise cut "de.UTF-8" at its hyphen.
  if (auto at = name.find('@'); at != std::string_view::npos) {
    modifier = name.substr(at + 1);
    name = name.substr(0, at);
  }
  if (auto dot = name.find('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  // With the codeset already removed, this also catches "C.UTF-8".
  if (name == "C" || name == "POSIX") return std::nullopt;

  std::string_view language = name;
  std::string_view territory;
  if (auto sep = name.find_first_of("_-"); sep != std::string_view::npos) {
    language = name.substr(0, sep);
    territory = name.substr(sep + 1);
  }
  // An empty name ends here too.
  if (language.size() < 2 || language.size() > 3 || !allOf(language, std::isalpha)) {
    return std::nullopt;
  }
  // Two letters are a country and three digits a region, as in "es_419".
  bool territoryOk = territory.empty() ||
                     (territory.size() == 2 && allOf(territory, std::isalpha)) ||
                     (territory.size() == 3 && allOf(territory, std::isdigit));
  if (!territoryOk) return std::nullopt;

  Locale locale;
  locale.languageCode = mapChars(language, std::tolower);
  locale.countryCode = mapChars(territory, std::toupper);
  // The two modifiers that name a script; others (such as "euro") say nothing about the language.
  if (modifier == "latin") locale.scriptCode = "Latn";
  if (modifier == "cyrillic") locale.scriptCode = "Cyrl";
  return locale;
}

std::vector<Locale> platformLocalesFrom(const std::function<const char*(const char*)>& getenv) {
  // The message-language lookup of GLib and gettext: the first variable that is set and not
  // empty decides; LANGUAGE may list several locales separated by colons.
  std::string value;
  for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = getenv(variable);
    if (v != nullptr && *v != '\0') {
      value = v;
      // The search stops here even if no entry of this variable turns out to be usable; the later
      // variables are then not consulted.
      break;
    }
  }
  std::vector<Locale> locales;
  std::string_view rest = value;
  while (!rest.empty()) {
    auto colon = rest.find(':');
    std::string_view entry = rest.substr(0, colon);
    // After the last entry the rest becomes empty, which ends the loop. Empty entries, as in
    // "de::en", fail to parse and are skipped.
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    auto locale = parsePosixLocale(entry);
    // Language, script and country all count in the comparison, so "de" and "de_DE" both stay.
    if (locale && std::find(locales.begin(), locales.end(), *locale) == locales.end()) {
      locales.push_back(std::move(*locale));
    }
  }
  return locales;
}

std::vector<Locale> platformLocales() {
  return platformLocalesFrom([](const char* name) { return std::getenv(name); });
}

}  // namespace mensalo

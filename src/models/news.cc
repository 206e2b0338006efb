/*
 * Reads a news item with its translations and picks the texts for a locale. The item's own texts
 * are read strictly but those of a translation tolerantly, so a wrongly typed translated text does
 * not fail the item. contentFor returns one set of texts as a whole and does not mix fields of two
 * languages.
 */
#include "src/models/news.h"

#include <algorithm>
#include <cctype>

namespace mensalo {
namespace {

bool isBlank(const std::optional<std::string>& text) {
  return !text.has_value() || trimmed(*text).empty();
}

// A language counts as translated when the own text is blank or the translation has one.
bool hasTranslation(const std::optional<std::string>& own,
                    const std::optional<std::string>& translated) {
  return isBlank(own) || !isBlank(translated);
}

}  // namespace

NewsTranslation NewsTranslation::fromMap(const Json& map) {
  MapReader r(map);
  NewsTranslation translation;
  translation.title = r.tolerantText("title");
  translation.shortText = r.tolerantText("shortText");
  translation.longText = r.tolerantText("longText");
  return translation;
}

News News::fromMap(const Json& map) {
  News news;
  news.updateFromMap(map);
  return news;
}

void News::updateFromMap(const Json& map) {
  AbstractModel::updateFromMap(map);
  MapReader r(map);
  title = r.text("title");
  imageBase64 = r.text("imageBase64");
  shortText = r.text("shortText");
  longText = r.text("longText");
  // Earlier translations are dropped first, so a missing or wrongly typed map leaves none.
  translations.reset();
  if (const Json* entries = r.tolerantMap("translations")) {
    translations.emplace();
    for (const auto& [language, entry] : entries->items()) {
      if (entry.is_object()) translations->emplace(language, NewsTranslation::fromMap(entry));
    }
  }
}

NewsTranslation News::contentFor(const std::string& localeTag) const {
  // Cuts off the region: "en-GB" and "EN_gb" both become "en" after lowercasing. A tag without a
  // separator is kept whole.
  std::string language = localeTag.substr(0, localeTag.find_first_of("-_"));
  std::transform(language.begin(), language.end(), language.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  NewsTranslation own{title, shortText, longText};
  // The own texts serve as the German version, so "de" needs no lookup.
  if (language == "de" || !translations.has_value()) return own;
  // Keys are compared as received, so an upper-case key does not match.
  auto it = translations->find(language);
  if (it == translations->end()) return own;
  const NewsTranslation& entry = it->second;
  // One gap rejects the entry: with an own title but a blank translated one, all three own texts
  // are returned.
  bool complete = hasTranslation(title, entry.title) &&
                  hasTranslation(shortText, entry.shortText) &&
                  hasTranslation(longText, entry.longText);
  return complete ? entry : own;
}

}  // namespace mensalo

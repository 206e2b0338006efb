/*
 * Builds a dish description from its map and gives its text in a requested language. Translated
 * sections are tried first, then the plain translation, and last the untranslated sections.
 * Translations of the wrong JSON kind are passed over one by one, so the remaining languages stay
 * usable.
 */
#include "src/models/dish_description.h"

namespace mensalo {

TextSection TextSection::fromMap(const Json& map) {
  MapReader r(map);
  TextSection section;
  section.text = r.text("text");
  section.color = r.wholeNumber("color");
  section.bold = r.boolean("bold");
  section.superscript = r.boolean("superscript");
  section.iconDataUrl = r.text("iconDataUrl");
  section.tooltip = r.text("tooltip");
  // The value is not kept in the section.
  r.wholeNumber("sourceIndex");
  return section;
}

// Gives what follows the last marker, still encoded: "data:image/png;base64,AAAA" gives "AAAA". A
// text without the marker comes back whole, and a section without an icon gives an empty text.
std::string TextSection::iconData() const {
  if (!iconDataUrl.has_value()) return {};
  constexpr std::string_view kMarker = ";base64,";
  auto at = iconDataUrl->rfind(kMarker);
  if (at == std::string::npos) return *iconDataUrl;
  return iconDataUrl->substr(at + kMarker.size());
}

DishDescription DishDescription::fromMap(const Json& map) {
  MapReader r(map);
  DishDescription description;
  // Without a list the member stays as it was created with the new description.
  if (auto sections = r.records<TextSection>("textSections", TextSection::fromMap)) {
    description.textSections = std::move(*sections);
  }
  if (auto list = r.records<Allergen>("allergens", Allergen::fromMap)) {
    description.allergens = std::move(*list);
  }
  if (auto list = r.records<Additive>("additives", Additive::fromMap)) {
    description.additives = std::move(*list);
  }
  if (const Json* list = r.list("componentAllergens")) {
    description.componentAllergens =
        mapElements<ComponentAllergen>(*list, ComponentAllergen::fromMap);
  }
  if (const Json* translations = r.tolerantMap("translations")) {
    for (const auto& [language, text] : translations->items()) {
      if (text.is_string()) description.translations[language] = text.get<std::string>();
    }
  }
  if (const Json* translated = r.tolerantMap("translatedTextSections")) {
    for (const auto& [language, sections] : translated->items()) {
      // Only the kind is tested here. An empty list may be stored, because translationSectionsFor
      // treats it as no translation.
      if (!sections.is_array()) continue;
      description.translatedTextSections[language] =
          mapElements<TextSection>(sections, TextSection::fromMap);
    }
  }
  return description;
}

std::string DishDescription::plainText() const {
  std::string text;
  for (std::size_t i = 0; i < textSections.size(); ++i) {
    // Sections are joined with a space, so "Rice" and "peas" give "Rice peas"; translationFor
    // joins its sections without one.
    if (i > 0) text += ' ';
    text += textSections[i].text.value_or("");
  }
  return text;
}

const std::vector<TextSection>* DishDescription::translationSectionsFor(
    const std::string& language) const {
  // German is served by the untranslated sections, so a "de" entry among the translations is not
  // used.
  if (language == "de") return nullptr;
  auto it = translatedTextSections.find(language);
  if (it == translatedTextSections.end() || it->second.empty()) return nullptr;
  // The pointer leads into this description's own map, so it must not outlive the description or a
  // change to that entry.
  return &it->second;
}

std::optional<std::string> DishDescription::translationFor(const std::string& language) const {
  if (language == "de") return std::nullopt;
  std::string text;
  // Translated sections, once there are any, decide alone: if none of them is plain text with
  // content, the result is nullopt and translations is not consulted.
  if (const auto* sections = translationSectionsFor(language)) {
    for (const auto& section : *sections) {
      if (section.isPlainText()) text += section.text.value_or("");
    }
    text = trimmed(text);
  } else {
    auto it = translations.find(language);
    if (it == translations.end()) return std::nullopt;
    text = trimmed(it->second);
  }
  // A blank translation counts as none, which lets accessibleText fall back to the untranslated
  // text.
  if (text.empty()) return std::nullopt;
  return text;
}

std::string DishDescription::accessibleText(const std::string& language) const {
  if (auto translation = translationFor(language)) return *translation;
  return plainText();
}

}  // namespace mensalo

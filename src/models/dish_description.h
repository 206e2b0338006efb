#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "src/models/food_properties.h"
#include "src/models/map_reader.h"

namespace mensalo {

// One run of a dish text: text with colour, weight, superscript, tooltip, or an inline icon.
struct TextSection {
  std::optional<std::string> text;
  // Red, green and blue in bits 16-23, 8-15 and 0-7.
  std::optional<std::int64_t> color;
  std::optional<bool> bold;
  std::optional<bool> superscript;
  std::optional<std::string> iconDataUrl;
  std::optional<std::string> tooltip;

  static TextSection fromMap(const Json& map);

  bool isIcon() const { return iconDataUrl.has_value() && !iconDataUrl->empty(); }
  bool isPlainText() const { return !superscript.value_or(false) && !isIcon(); }
  // The Base64 part of the data URL: after the last ";base64,", else the whole text.
  std::string iconData() const;
};

// A dish's text as German sections, with its allergens and additives and its translations.
struct DishDescription {
  std::vector<TextSection> textSections;
  std::vector<Allergen> allergens;
  std::vector<Additive> additives;
  std::vector<ComponentAllergen> componentAllergens;
  // Language code to translated text.
  std::map<std::string, std::string> translations;
  // Language code to translated sections.
  std::map<std::string, std::vector<TextSection>> translatedTextSections;

  static DishDescription fromMap(const Json& map);

  // Every section's text joined with single blanks.
  std::string plainText() const;
  // The translation into language, or nothing for "de" or when there is none.
  const std::vector<TextSection>* translationSectionsFor(const std::string& language) const;
  std::optional<std::string> translationFor(const std::string& language) const;
  // The translation when there is one, else the plain text.
  std::string accessibleText(const std::string& language) const;
};

}  // namespace mensalo

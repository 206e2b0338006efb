#pragma once

#include <array>
#include <optional>

#include "src/themes/color.h"
#include "src/themes/list_tile_theme_data.h"

namespace mensalo {

// The order is the index that selects a style.
enum class CardButtonVariant { none, primary, secondary, error, errorForeground, onSurface };

inline constexpr std::array<CardButtonVariant, 6> kCardButtonVariants = {
    CardButtonVariant::none,  CardButtonVariant::primary,         CardButtonVariant::secondary,
    CardButtonVariant::error, CardButtonVariant::errorForeground, CardButtonVariant::onSurface};

const char* cardButtonVariantName(CardButtonVariant variant);

// The colours of one card-button variant; an absent background keeps the default card colour.
struct CardButtonVariantThemeData {
  std::optional<Color> backgroundColor;
  std::optional<ListTileThemeData> listTileTheme;
  std::optional<Color> iconBackgroundColor;
  std::optional<Color> iconColor;
  std::optional<Color> chevronColor;

  CardButtonVariantThemeData lerp(const CardButtonVariantThemeData& other, double t) const;
  bool operator==(const CardButtonVariantThemeData&) const = default;
};

struct CardButtonThemeData {
  ListTileThemeData listTileTheme;
  CardButtonVariantThemeData none, primary, secondary, error, errorForeground, onSurface;

  const CardButtonVariantThemeData& styleFor(CardButtonVariant variant) const;
  std::optional<Color> colorFor(CardButtonVariant variant) const {
    return styleFor(variant).backgroundColor;
  }
  // Without another card-button extension the result is this one unchanged.
  CardButtonThemeData lerp(const CardButtonThemeData* other, double t) const;
  bool operator==(const CardButtonThemeData&) const = default;
};

}  // namespace mensalo

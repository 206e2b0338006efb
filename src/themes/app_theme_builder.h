#pragma once

#include <optional>

#include "src/themes/theme.h"

// The construction scheme the three tenant theme classes share.
namespace mensalo::theme_builder {

// The roles each tenant fixes on top of its generated scheme.
struct FixedRoles {
  Color primary, secondary, surface, error;
  std::optional<Color> onPrimary, onSecondary, onError;
};

ColorScheme applyFixedRoles(ColorScheme generated, const FixedRoles& roles);

// Base theme: fonts, scheme, brightness and text themes; the rest comes per getter.
Theme baseTheme(const ColorScheme& scheme, Brightness brightness, const TextTheme& textTheme,
                const TextTheme& primaryTextTheme);

struct ListTileChoices {
  TextStyle titleBase;     // bodyMedium of the theme the title starts from
  TextStyle subtitleBase;  // bodySmall of the theme the subtitle starts from
  Color titleColor;
  int titleWeight = 700;
  double titleHeight = 1.1;
  Color subtitleColor;
  double subtitleHeight = 1.2;
  bool subtitleItalic = true;
  std::optional<int> subtitleWeight;
};

ListTileThemeData listTileTheme(const ListTileChoices& choices);

enum class SecondaryCardStyle {
  onSecondaryIcon,  // icon circle in onSecondary, icon in secondary
  primaryIcon,      // icon circle in primary, icon in onPrimary
  greenTitle,       // primary title and icon, translucent white subtitle, primary circle
};

struct CardButtonChoices {
  SecondaryCardStyle secondary = SecondaryCardStyle::onSecondaryIcon;
  int errorForegroundAlpha = 0x20;
  // The card on the surface shows its texts in onSurface and its chevron in onSurface.
  bool onSurfaceInOnSurface = false;
};

CardButtonThemeData cardButtonTheme(const ColorScheme& scheme, const ListTileThemeData& tile,
                                    const CardButtonChoices& choices);

}  // namespace mensalo::theme_builder

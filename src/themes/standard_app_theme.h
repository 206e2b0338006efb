#pragma once

#include "src/themes/app_theme_builder.h"

// The getters of the tenants that use the default typography (orv, plattora).
namespace mensalo::theme_builder {

struct StandardChoices {
  CardButtonChoices lightCards;
  CardButtonChoices darkCards;
  AppHtmlThemeData html;
  // The app bar of one brightness, from that theme's scheme.
  AppBarThemeData (*appBar)(const ColorScheme& scheme);
};

// The base theme with the default typography in the scheme's colours.
Theme standardBase(const ColorScheme& scheme);
// lightBase supplies the dark list tile's base styles and title colour.
Theme standardTheme(const Theme& base, const Theme& lightBase, const StandardChoices& choices);

}  // namespace mensalo::theme_builder

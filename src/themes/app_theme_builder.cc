/*
 * Turns a colour scheme and a few per-theme choices into the parts of a Theme. Fixed roles are
 * laid over a generated scheme, baseTheme joins that scheme with fonts and text themes, and the
 * card variants are derived from the scheme plus a finished list tile style. The functions share
 * no state and return new values, so order matters only through their arguments: the scheme needs
 * its fixed roles before anything reads it, and the tile must be complete before the cards copy
 * it.
 */
#include "src/themes/app_theme_builder.h"

namespace mensalo::theme_builder {

ColorScheme applyFixedRoles(ColorScheme s, const FixedRoles& roles) {
  s.primary = roles.primary;
  s.secondary = roles.secondary;
  s.surface = roles.surface;
  s.error = roles.error;
  // An empty optional keeps the generated on-colour. The four roles above have no such fallback,
  // so a Color left at its default would overwrite them with transparent black.
  if (roles.onPrimary) s.onPrimary = *roles.onPrimary;
  if (roles.onSecondary) s.onSecondary = *roles.onSecondary;
  if (roles.onError) s.onError = *roles.onError;
  return s;
}

Theme baseTheme(const ColorScheme& scheme, Brightness brightness, const TextTheme& textTheme,
                const TextTheme& primaryTextTheme) {
  Theme t;
  t.brightness = brightness;
  t.fontFamily = "FiraSansCondensed";
  t.fontFamilyFallback = {"NotoSansCondensed"};
  t.colorScheme = scheme;
  t.textTheme = textTheme;
  t.primaryTextTheme = primaryTextTheme;
  return t;
}

ListTileThemeData listTileTheme(const ListTileChoices& c) {
  ListTileThemeData tile;
  tile.minTileHeight = 0;
  tile.minVerticalPadding = 0;
  tile.contentPadding = EdgeInsets::all(15);
  TextStyle title = c.titleBase;
  title.color = c.titleColor;
  title.fontSize = 18;
  title.fontWeight = c.titleWeight;
  title.height = c.titleHeight;
  tile.titleTextStyle = title;
  TextStyle subtitle = c.subtitleBase;
  subtitle.fontSize = 12;
  subtitle.color = c.subtitleColor;
  subtitle.height = c.subtitleHeight;
  subtitle.italic = c.subtitleItalic;
  if (c.subtitleWeight) subtitle.fontWeight = *c.subtitleWeight;
  tile.subtitleTextStyle = subtitle;
  return tile;
}

CardButtonThemeData cardButtonTheme(const ColorScheme& s, const ListTileThemeData& tile,
                                    const CardButtonChoices& c) {
  CardButtonThemeData d;
  d.listTileTheme = tile;
  // The initializers are positional: background, tile style, icon circle, icon, chevron. Most of
  // these are colours, so swapping two of them would still compile.
  d.none = {std::nullopt, tile, s.primary, s.onPrimary, s.primary};
  d.primary = {s.primary, tile.inColor(s.onPrimary), s.onPrimary, s.primary, s.onPrimary};
  switch (c.secondary) {
    case SecondaryCardStyle::onSecondaryIcon:
      d.secondary = {s.secondary, tile.inColor(s.onSecondary), s.onSecondary, s.secondary,
                     s.onSecondary};
      break;
    case SecondaryCardStyle::primaryIcon:
      d.secondary = {s.secondary, tile.inColor(s.onSecondary), s.primary, s.onPrimary,
                     s.onSecondary};
      break;
    case SecondaryCardStyle::greenTitle: {
      // Unlike inColor, this leaves textColor as the tile has it and gives title and subtitle
      // different colours.
      ListTileThemeData green = tile;
      green.iconColor = s.primary;
      green.titleTextStyle = green.titleTextStyle.value_or(TextStyle{});
      green.titleTextStyle->color = s.primary;
      green.subtitleTextStyle = green.subtitleTextStyle.value_or(TextStyle{});
      green.subtitleTextStyle->color = kWhite.withAlpha(200);
      d.secondary = {s.secondary, green, s.primary, s.onPrimary, s.primary};
      break;
    }
  }
  d.error = {s.error, tile.inColor(s.onError), s.onError, s.error, s.onError};
  // The default alpha 0x20 is 32 of 255, so the icon circle is the error colour at about 13%
  // opacity, with the icon in the full colour on top.
  d.errorForeground = {std::nullopt, tile.inColor(s.error),
                       s.error.withAlpha(c.errorForegroundAlpha), s.error, s.error};
  if (c.onSurfaceInOnSurface) {
    ListTileThemeData onSurface = tile.inColor(s.onSurface);
    // Must follow inColor, which creates the subtitle style if it is absent and would otherwise
    // overwrite this colour.
    onSurface.subtitleTextStyle->color = s.onSurfaceVariant;
    d.onSurface = {s.surface, onSurface, s.primary, s.onPrimary, s.onSurface};
  } else {
    d.onSurface = {s.surface, tile, s.primary, s.onPrimary, s.primary};
  }
  return d;
}

}  // namespace mensalo::theme_builder

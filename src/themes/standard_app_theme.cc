/*
 * Assembles a theme in two steps: standardBase gives the default typography a scheme's colours,
 * and standardTheme copies such a base and adds tile, app bar, card buttons and HTML styles.
 */
#include "src/themes/standard_app_theme.h"

namespace mensalo::theme_builder {

Theme standardBase(const ColorScheme& scheme) {
  TextTheme typography = defaultTypography();
  return baseTheme(scheme, scheme.brightness, colorTextTheme(typography, scheme.onSurface),
                   colorTextTheme(typography, scheme.onPrimary));
}

Theme standardTheme(const Theme& base, const Theme& lightBase, const StandardChoices& c) {
  Theme theme = base;
  // Refers into the copy, whose scheme none of the assignments below touch.
  const ColorScheme& s = theme.colorScheme;
  const bool dark = theme.isDark();
  ListTileChoices tile;
  tile.titleBase = lightBase.textTheme.bodyMedium;
  tile.subtitleBase = lightBase.textTheme.bodySmall;
  tile.titleColor = lightBase.colorScheme.primary;
  if (!dark) {
    tile.titleBase = base.textTheme.bodyMedium;
    tile.subtitleBase = base.textTheme.bodySmall;
    tile.titleColor = s.primary;
  }
  tile.titleWeight = 700;
  tile.titleHeight = dark ? 1.2 : 1.1;
  // Alpha 200 of 255 leaves the white about 78% opaque.
  tile.subtitleColor = dark ? kWhite.withAlpha(200) : s.onSurfaceVariant;
  tile.subtitleHeight = dark ? 1.0 : 1.2;
  tile.subtitleItalic = true;
  theme.listTileTheme = listTileTheme(tile);
  theme.appBarTheme = c.appBar(s);
  // Has to come after listTileTheme is set, because the card variants are derived from that tile.
  theme.cardButton = cardButtonTheme(s, theme.listTileTheme, dark ? c.darkCards : c.lightCards);
  theme.appHtml = c.html;
  return theme;
}

}  // namespace mensalo::theme_builder

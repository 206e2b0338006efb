/*
 * Builds the light and dark Theme values in two stages. The first turns a colour scheme into a
 * base theme with its text styles and keeps it in a function-local static, so it is made once, on
 * first use. The second, withComponents, takes a copy of that base and fills in the list tile, app
 * bar, brand colour, card button and HTML parts, so each call to lightTheme or darkTheme returns a
 * fresh value and leaves the stored base unchanged.
 */
#include "src/themes/vik_app_theme.h"

#include "src/themes/app_theme_builder.h"
#include "src/themes/generated_color_schemes.h"

namespace mensalo {
namespace {

using namespace theme_builder;

constexpr Color kText{0xFF3B3B43};

// Colour and weight are replaced in the copy, while an empty height or letterSpacing keeps the one
// already in s. A spacing of 0.0 counts as given, so the label styles really are set to 0.
TextStyle restyle(TextStyle s, Color color, int weight, std::optional<double> height,
                  std::optional<double> letterSpacing) {
  s.color = color;
  s.fontWeight = weight;
  if (height) s.height = height;
  if (letterSpacing) s.letterSpacing = letterSpacing;
  return s;
}

}  // namespace

const ColorScheme& VikAppTheme::lightColorScheme() {
  static const ColorScheme scheme =
      applyFixedRoles(generated::kVikLight, {Color(0xFF0073B1), Color(0xFF8AB43E), kWhite,
                                             Color(0xFFD30001), kWhite, Color(0xFF1F2A0B), kWhite});
  return scheme;
}

const ColorScheme& VikAppTheme::darkColorScheme() {
  static const ColorScheme scheme = applyFixedRoles(
      generated::kVikDark, {Color(0xFF80B9D8), Color(0xFF8AB43E), kBlack, Color(0xFFFFB4AB),
                            Color(0xFF003352), Color(0xFF1F2A0B), Color(0xFF690005)});
  return scheme;
}

TextTheme VikAppTheme::buildTextTheme(const TextTheme& base, const ColorScheme& scheme,
                                      bool isDark) {
  const Color text = isDark ? kWhite : kText;
  const Color muted = isDark ? kWhite.withAlpha(200) : scheme.onSurfaceVariant;
  // Starting from base lets any entry not assigned below keep its style.
  TextTheme t = base;
  t.bodyLarge = restyle(base.bodyLarge, text, 400, 1.5, {});
  t.bodyMedium = restyle(base.bodyMedium, text, 400, 1.5, {});
  t.bodySmall = restyle(base.bodySmall, muted, 100, 1.5, {});
  t.titleLarge = restyle(base.titleLarge, text, 400, 1.23, {});
  t.titleMedium = restyle(base.titleMedium, text, 500, 1.24, {});
  t.titleSmall = restyle(base.titleSmall, text, 400, 1.5, {});
  t.headlineMedium = restyle(base.headlineMedium, text, 100, 1.23, {});
  t.headlineSmall = restyle(base.headlineSmall, text, 400, 1.24, {});
  t.labelLarge = restyle(base.labelLarge, text, 100, {}, 0.0);
  t.labelMedium = restyle(base.labelMedium, text, 100, {}, 0.0);
  t.labelSmall = restyle(base.labelSmall, muted, 100, {}, 0.0);
  return t;
}

Theme VikAppTheme::buildBaseTheme(const ColorScheme& scheme, Brightness brightness) {
  // The defaults get onSurface first, so entries that buildTextTheme passes through still carry a
  // colour of this scheme.
  TextTheme defaults = colorTextTheme(defaultTypography(), scheme.onSurface);
  TextTheme text = buildTextTheme(defaults, scheme, brightness == Brightness::dark);
  return baseTheme(scheme, brightness, text, text);
}

const Theme& VikAppTheme::baseLight() {
  static const Theme base = buildBaseTheme(lightColorScheme(), Brightness::light);
  return base;
}

const Theme& VikAppTheme::baseDark() {
  static const Theme base = buildBaseTheme(darkColorScheme(), Brightness::dark);
  return base;
}

// The text theme must be filled in before this runs, since the tile and app bar styles start from
// its bodyMedium and bodySmall.
Theme VikAppTheme::withComponents(Theme theme) {
  const ColorScheme& s = theme.colorScheme;
  const bool dark = theme.isDark();
  ListTileChoices tile;
  tile.titleBase = theme.textTheme.bodyMedium;
  tile.subtitleBase = theme.textTheme.bodySmall;
  tile.titleColor = s.primary;
  tile.titleWeight = 500;
  tile.titleHeight = dark ? 1.2 : 1.1;
  tile.subtitleColor = dark ? kWhite.withAlpha(200) : s.onSurfaceVariant;
  tile.subtitleHeight = 1.2;
  tile.subtitleItalic = false;
  tile.subtitleWeight = 100;
  theme.listTileTheme = listTileTheme(tile);

  TextStyle appBarText = theme.textTheme.bodyMedium;
  appBarText.color = s.primary;
  appBarText.fontWeight = 400;
  appBarText.height = 1.2;
  theme.appBarTheme = {dark ? s.surface : kWhite, s.primary, appBarText, appBarText};

  theme.brandColor = BrandColorThemeData{dark ? Color(0xFF8AB43E) : Color(0xFF506A22)};
  // This reads theme.listTileTheme, so it has to come after the assignment above; earlier it would
  // get the base theme's tile styles.
  theme.cardButton =
      cardButtonTheme(s, theme.listTileTheme, {SecondaryCardStyle::primaryIcon, 0x18, false});
  theme.appHtml = AppHtmlThemeData::vik();
  return theme;
}

Theme VikAppTheme::lightTheme() {
  return withComponents(baseLight());
}

Theme VikAppTheme::darkTheme() {
  return withComponents(baseDark());
}

}  // namespace mensalo

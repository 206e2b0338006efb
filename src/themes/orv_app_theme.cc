/*
 * Builds a light and a dark theme from generated schemes with this tenant's colours laid over
 * them. Data runs from scheme to base to theme: schemes and bases are local statics, computed on
 * first use and then shared by reference, while each theme call assembles a new Theme from them.
 */
#include "src/themes/orv_app_theme.h"

#include "src/themes/generated_color_schemes.h"
#include "src/themes/standard_app_theme.h"

namespace mensalo {
namespace {

using namespace theme_builder;

constexpr Color kPrimary{0xFF9BA228};
constexpr Color kSecondary{0xFFF9B200};
constexpr Color kError{0xFFD30001};

StandardChoices choices() {
  StandardChoices c;
  c.lightCards = {SecondaryCardStyle::onSecondaryIcon, 0x20, false};
  // Dark differs from light only in the last flag, which turns the surface card's title and
  // chevron from primary to onSurface.
  c.darkCards = {SecondaryCardStyle::onSecondaryIcon, 0x20, true};
  c.html = AppHtmlThemeData::orv();
  c.appBar = [](const ColorScheme& s) {
    return AppBarThemeData{s.primary, s.onPrimary, std::nullopt, std::nullopt};
  };
  return c;
}

}  // namespace

const ColorScheme& OrvAppTheme::lightColorScheme() {
  // The empty on-colours keep the generated values, whereas the dark scheme fixes all three.
  static const ColorScheme scheme =
      applyFixedRoles(generated::kOrvLight, {kPrimary, kSecondary, kWhite, kError, {}, {}, {}});
  return scheme;
}

const ColorScheme& OrvAppTheme::darkColorScheme() {
  static const ColorScheme scheme = applyFixedRoles(
      generated::kOrvDark, {kPrimary, kSecondary, kBlack, kError, kBlack, kBlack, kWhite});
  return scheme;
}

const Theme& OrvAppTheme::baseLight() {
  static const Theme base = standardBase(lightColorScheme());
  return base;
}

const Theme& OrvAppTheme::baseDark() {
  static const Theme base = standardBase(darkColorScheme());
  return base;
}

Theme OrvAppTheme::lightTheme() {
  return standardTheme(baseLight(), baseLight(), choices());
}

Theme OrvAppTheme::darkTheme() {
  return standardTheme(baseDark(), baseLight(), choices());
}

}  // namespace mensalo

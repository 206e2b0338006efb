/*
 * Builds a light and a dark theme along the path from generated scheme through fixed roles and a
 * cached base to a new Theme per call. The light onSecondary colour is computed from the secondary
 * colour by going to HSL, replacing the lightness and going back. Cards and app bar differ between
 * the two brightnesses.
 */
#include "src/themes/plattora_app_theme.h"

#include <algorithm>
#include <cmath>

#include "src/themes/generated_color_schemes.h"
#include "src/themes/standard_app_theme.h"

namespace mensalo {
namespace {

using namespace theme_builder;

constexpr Color kPrimary{0xFF9FBE35};
constexpr Color kSecondary{0xFF941D60};
constexpr Color kError{0xFFD30001};

// The secondary colour with its HSL lightness set to 0.18.
Color onSecondary(Color c) {
  double r = c.red() / 255.0, g = c.green() / 255.0, b = c.blue() / 255.0;
  double maxC = std::max({r, g, b}), minC = std::min({r, g, b});
  double delta = maxC - minC;
  double lightness = (maxC + minC) / 2;
  double hue = 0, saturation = 0;
  // For a grey, delta is 0 and hue and saturation stay 0. The check also prevents a division by
  // zero, since black and white would make the saturation divisor 0.
  if (delta > 0) {
    saturation = delta / (1 - std::fabs(2 * lightness - 1));
    if (maxC == r) {
      // fmod keeps the sign of its dividend, so more blue than green gives a negative hue:
      // 0xFF941D60 yields about -33.8, which the correction below lifts to 326.2.
      hue = 60 * std::fmod((g - b) / delta, 6.0);
    } else if (maxC == g) {
      hue = 60 * ((b - r) / delta + 2);
    } else {
      hue = 60 * ((r - g) / delta + 4);
    }
    if (hue < 0) hue += 360;
  }
  lightness = 0.18;
  // Chroma is the span between the largest and smallest channel, x the middle channel, and m the
  // offset that restores the lightness. For 0xFF941D60 they are about 0.242, 0.136 and 0.059; hue
  // 326.2 falls in the last sector, and the result is 0xFF4D0F32.
  double chroma = (1 - std::fabs(2 * lightness - 1)) * saturation;
  double x = chroma * (1 - std::fabs(std::fmod(hue / 60, 2.0) - 1));
  double m = lightness - chroma / 2;
  double rr = 0, gg = 0, bb = 0;
  if (hue < 60) {
    rr = chroma, gg = x;
  } else if (hue < 120) {
    rr = x, gg = chroma;
  } else if (hue < 180) {
    gg = chroma, bb = x;
  } else if (hue < 240) {
    gg = x, bb = chroma;
  } else if (hue < 300) {
    rr = x, bb = chroma;
  } else {
    rr = chroma, bb = x;
  }
  // No clamp is needed: at lightness 0.18 and saturation up to 1, v + m stays between 0 and 0.36.
  auto channel = [m](double v) { return static_cast<uint32_t>(std::lround((v + m) * 255)); };
  return Color((static_cast<uint32_t>(c.alpha()) << 24) | (channel(rr) << 16) | (channel(gg) << 8) |
               channel(bb));
}

StandardChoices choices() {
  StandardChoices c;
  c.lightCards = {SecondaryCardStyle::greenTitle, 0x20, false};
  c.darkCards = {SecondaryCardStyle::primaryIcon, 0x20, true};
  c.html = AppHtmlThemeData::plattora();
  // The lambda must not capture anything, because appBar is a plain function pointer. It serves
  // both themes and tells them apart by the scheme's brightness.
  c.appBar = [](const ColorScheme& s) {
    if (s.isDark()) return AppBarThemeData{s.surfaceContainer, s.onSurface, {}, {}};
    return AppBarThemeData{kWhite, s.primary, {}, {}};
  };
  return c;
}

}  // namespace

const ColorScheme& PlattoraAppTheme::lightColorScheme() {
  static const ColorScheme scheme =
      applyFixedRoles(generated::kPlattoraLight,
                      {kPrimary, kSecondary, kWhite, kError, {}, onSecondary(kSecondary), {}});
  return scheme;
}

const ColorScheme& PlattoraAppTheme::darkColorScheme() {
  static const ColorScheme scheme = applyFixedRoles(
      generated::kPlattoraDark, {kPrimary, kSecondary, kBlack, kError, kBlack, kWhite, kWhite});
  return scheme;
}

const Theme& PlattoraAppTheme::baseLight() {
  static const Theme base = standardBase(lightColorScheme());
  return base;
}

const Theme& PlattoraAppTheme::baseDark() {
  static const Theme base = standardBase(darkColorScheme());
  return base;
}

Theme PlattoraAppTheme::lightTheme() {
  return standardTheme(baseLight(), baseLight(), choices());
}

Theme PlattoraAppTheme::darkTheme() {
  return standardTheme(baseDark(), baseLight(), choices());
}

}  // namespace mensalo

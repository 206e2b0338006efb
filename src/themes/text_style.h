#pragma once

#include <optional>
#include <string>
#include <vector>

#include "src/themes/color.h"

namespace mensalo {

// A text style; an absent member inherits from the surrounding style.
struct TextStyle {
  std::optional<std::string> fontFamily;
  std::optional<double> fontSize;
  std::optional<int> fontWeight;
  std::optional<double> height;  // line height as a multiple of the size
  std::optional<double> letterSpacing;
  std::optional<Color> color;
  std::optional<bool> italic;

  // The members of other that are present replace those of this style.
  TextStyle merge(const TextStyle& other) const;
  bool operator==(const TextStyle&) const = default;
};

// Members by the toolkit's interpolation: numbers and colours blend, the rest switch at 0.5.
TextStyle lerpTextStyle(const std::optional<TextStyle>& a, const std::optional<TextStyle>& b,
                        double t);

struct TextTheme {
  TextStyle displayLarge, displayMedium, displaySmall;
  TextStyle headlineLarge, headlineMedium, headlineSmall;
  TextStyle titleLarge, titleMedium, titleSmall;
  TextStyle bodyLarge, bodyMedium, bodySmall;
  TextStyle labelLarge, labelMedium, labelSmall;

  bool operator==(const TextTheme&) const = default;
  // Name and style of every entry, for style sheets and galleries.
  std::vector<std::pair<std::string, const TextStyle*>> entries() const;
};

// The default design typography (sizes, weights, line heights), uncoloured.
TextTheme defaultTypography();
// Every style of the theme in one colour.
TextTheme colorTextTheme(TextTheme theme, Color color);

}  // namespace mensalo

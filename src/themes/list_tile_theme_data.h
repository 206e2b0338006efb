#pragma once

#include <optional>

#include "src/themes/color.h"
#include "src/themes/text_style.h"

namespace mensalo {

struct EdgeInsets {
  double left = 0, top = 0, right = 0, bottom = 0;
  static EdgeInsets all(double v) { return {v, v, v, v}; }
  bool operator==(const EdgeInsets&) const = default;
};

// How a list tile lays out and colours its texts and icons.
struct ListTileThemeData {
  std::optional<double> minTileHeight;
  std::optional<double> minVerticalPadding;
  std::optional<EdgeInsets> contentPadding;
  std::optional<TextStyle> titleTextStyle;
  std::optional<TextStyle> subtitleTextStyle;
  std::optional<Color> textColor;
  std::optional<Color> iconColor;

  // The style with text, icon, title and subtitle all in one colour.
  ListTileThemeData inColor(Color color) const;
  bool operator==(const ListTileThemeData&) const = default;
};

ListTileThemeData lerpListTileTheme(const std::optional<ListTileThemeData>& a,
                                    const std::optional<ListTileThemeData>& b, double t);
// An absent colour fades in or out through its alpha.
std::optional<Color> lerpOptionalColor(std::optional<Color> a, std::optional<Color> b, double t);

}  // namespace mensalo

#pragma once

#include <string>

#include "src/themes/color.h"

namespace mensalo {

// Turns the vik logo's dark grey lettering white so it stays readable on dark backgrounds.
struct VikDarkLogoColorMapper {
  static constexpr Color kLettering{0xFF3B3B43};

  static Color substitute(Color color) { return color == kLettering ? kWhite : color; }
  // The same mapping as an SVG style sheet; translucent uses of the colour stay as they are.
  static std::string stylesheet();
};

}  // namespace mensalo

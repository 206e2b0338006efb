#pragma once

#include "src/themes/color.h"

namespace mensalo {

// The brand's secondary colour in a shade readable as text on the surface.
struct BrandColorThemeData {
  Color secondaryTextColor;

  BrandColorThemeData lerp(const BrandColorThemeData* other, double t) const {
    if (other == nullptr) return *this;
    return {lerpColor(secondaryTextColor, other->secondaryTextColor, t)};
  }
  bool operator==(const BrandColorThemeData&) const = default;
};

}  // namespace mensalo

/*
 * Computes WCAG contrast between two colours and replaces a foreground that is too faint on its
 * surface.
 */
#include "src/extensions/color_contrast.h"

#include <algorithm>
#include <cmath>

namespace mensalo {
namespace {

// Undoes the sRGB gamma: 0 to 255 becomes linear light from 0 to 1, with a straight segment near
// black.
double channel(std::uint8_t value) {
  double c = value / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

Rgba Rgba::fromRgb(std::int64_t rgb) {
  return Rgba{static_cast<std::uint8_t>((rgb >> 16) & 0xFF),
              static_cast<std::uint8_t>((rgb >> 8) & 0xFF), static_cast<std::uint8_t>(rgb & 0xFF),
              255};
}

double relativeLuminance(const Rgba& color) {
  return 0.2126 * channel(color.r) + 0.7152 * channel(color.g) + 0.0722 * channel(color.b);
}

double contrastRatio(const Rgba& a, const Rgba& b) {
  double la = relativeLuminance(a);
  double lb = relativeLuminance(b);
  // The 0.05 keeps the divisor above zero; white against black gives 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgba adjustContrast(const Rgba& color, const Rgba& surface) {
  if (contrastRatio(color, surface) >= 4.5) return color;
  // Mid grey (128, 128, 128) has a luminance of about 0.22, so it gets white.
  return relativeLuminance(surface) > 0.5 ? Rgba{0, 0, 0, 222} : Rgba{255, 255, 255, 222};
}

}  // namespace mensalo

#pragma once

#include <cstdint>

namespace mensalo {

struct Rgba {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;

  // An opaque colour from red, green and blue in bits 16-23, 8-15 and 0-7.
  static Rgba fromRgb(std::int64_t rgb);
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

// WCAG 2 relative luminance; alpha is ignored.
double relativeLuminance(const Rgba& color);
// (lighter + 0.05) / (darker + 0.05).
double contrastRatio(const Rgba& a, const Rgba& b);
// The colour, or black or white at alpha 222 (on light or dark surfaces) when its contrast to the
// surface is below 4.5.
Rgba adjustContrast(const Rgba& color, const Rgba& surface);

}  // namespace mensalo

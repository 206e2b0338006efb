#pragma once

#include <cstdint>
#include <string>

namespace mensalo {

enum class Brightness { light, dark };

// An ARGB colour, 8 bits per channel.
struct Color {
  uint32_t value = 0;

  constexpr Color() = default;
  constexpr explicit Color(uint32_t argb) : value(argb) {}

  constexpr int alpha() const { return static_cast<int>((value >> 24) & 0xFF); }
  constexpr int red() const { return static_cast<int>((value >> 16) & 0xFF); }
  constexpr int green() const { return static_cast<int>((value >> 8) & 0xFF); }
  constexpr int blue() const { return static_cast<int>(value & 0xFF); }
  constexpr Color withAlpha(int a) const {
    return Color((static_cast<uint32_t>(a & 0xFF) << 24) | (value & 0x00FFFFFF));
  }
  constexpr bool operator==(const Color&) const = default;

  // "rgba(r,g,b,a)" for GTK and HTML style sheets.
  std::string toCss() const;
  // "#RRGGBB" without alpha, for SVG style sheets.
  std::string toHexRgb() const;
};

inline constexpr Color kWhite{0xFFFFFFFF};
inline constexpr Color kBlack{0xFF000000};

// Interpolates channel by channel; t outside 0..1 extrapolates and is clamped per channel.
Color lerpColor(Color a, Color b, double t);

}  // namespace mensalo

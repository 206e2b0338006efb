/*
 * Formats colours for style sheets and blends two of them.
 */
#include "src/themes/color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace mensalo {

std::string Color::toCss() const {
  char buffer[64];
  // Alpha becomes a fraction with three significant digits: 200 gives 0.784.
  std::snprintf(buffer, sizeof buffer, "rgba(%d,%d,%d,%.3g)", red(), green(), blue(),
                alpha() / 255.0);
  return buffer;
}

std::string Color::toHexRgb() const {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", red(), green(), blue());
  return buffer;
}

Color lerpColor(Color a, Color b, double t) {
  auto channel = [t](int x, int y) {
    double v = std::round(x + (y - x) * t);
    // The clamp must come before the cast and shift: 0 to 255 at t = 1.5 gives 383, which would
    // spill into the neighbouring channel.
    return static_cast<uint32_t>(std::clamp(v, 0.0, 255.0));
  };
  return Color((channel(a.alpha(), b.alpha()) << 24) | (channel(a.red(), b.red()) << 16) |
               (channel(a.green(), b.green()) << 8) | channel(a.blue(), b.blue()));
}

}  // namespace mensalo

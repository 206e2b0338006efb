/*
 * Picks a focus ring colour by contrast: each candidate is scored by its weakest contrast against
 * the given backgrounds, and the first that reaches the minimum wins. Contrast ignores alpha, so a
 * translucent colour has to be flattened with over first.
 */
#include "src/themes/focus_ring.h"

#include <algorithm>

#include "src/extensions/color_contrast.h"

namespace mensalo {
namespace {

// The alpha of the primary colour on the tinted bars.
constexpr int kTintAlpha = 130;

double weakest(Color ring, const std::vector<Color>& backgrounds) {
  // 21 is the highest ratio WCAG contrast can reach. An empty background list returns it, so the
  // first candidate, primary, is chosen.
  double least = 21;
  for (Color background : backgrounds)
    least = std::min(least, FocusRing::contrast(ring, background));
  return least;
}

}  // namespace

double FocusRing::contrast(Color a, Color b) {
  return contrastRatio(Rgba::fromRgb(a.value & 0xFFFFFF), Rgba::fromRgb(b.value & 0xFFFFFF));
}

Color FocusRing::over(Color color, Color background) {
  // Alpha serves as the blend factor: at 130 the colour weighs 130/255, about 0.51, and the
  // background the rest.
  return lerpColor(background, color.withAlpha(0xFF), color.alpha() / 255.0);
}

Color FocusRing::colorOn(const ColorScheme& scheme, Color background) {
  return colorOn(scheme, std::vector<Color>{background});
}

Color FocusRing::colorOn(const ColorScheme& scheme, const std::vector<Color>& backgrounds) {
  for (Color candidate : {scheme.primary, scheme.onSurface, scheme.surface}) {
    if (weakest(candidate, backgrounds) >= kMinContrast) return candidate;
  }
  // The better of the two can still miss kMinContrast with several backgrounds: against black and
  // white together both score 1, and the tie goes to black.
  return weakest(kBlack, backgrounds) >= weakest(kWhite, backgrounds) ? kBlack : kWhite;
}

std::vector<Color> FocusRing::neutralSurfaces(const ColorScheme& s) {
  return {s.surface,           s.surfaceContainerLowest, s.surfaceContainerLow,
          s.surfaceContainer,  s.surfaceContainerHigh,   s.surfaceContainerHighest,
          s.secondaryContainer};
}

Color FocusRing::primaryTint(const ColorScheme& scheme) {
  return over(scheme.primary.withAlpha(kTintAlpha), scheme.surface);
}

}  // namespace mensalo

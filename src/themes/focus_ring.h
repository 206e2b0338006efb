#pragma once

#include <vector>

#include "src/themes/color_scheme.h"

namespace mensalo {

// The keyboard's focus ring: at least kWidth wide, in a colour that stands out by at least
// kMinContrast from what lies on either side of it. The ring lies around a control (or inside
// a control with its own fill), so both of its sides show the same background.
struct FocusRing {
  static constexpr double kWidth = 2;
  static constexpr double kMinContrast = 3;

  // The ring's colour on a background: the primary colour where it stands out, else the
  // surface's text colour, else the surface colour, else black or white.
  static Color colorOn(const ColorScheme& scheme, Color background);
  // One colour that stands out from each of the backgrounds.
  static Color colorOn(const ColorScheme& scheme, const std::vector<Color>& backgrounds);
  // What the controls of pages, cards, drawers and dialogs lie on.
  static std::vector<Color> neutralSurfaces(const ColorScheme& scheme);
  // The primary colour at the alpha of the program's tinted bars (search, cart), on the surface.
  static Color primaryTint(const ColorScheme& scheme);

  // A colour with alpha as it shows over an opaque background.
  static Color over(Color color, Color background);
  // The WCAG 2 contrast ratio of two opaque colours.
  static double contrast(Color a, Color b);
};

}  // namespace mensalo

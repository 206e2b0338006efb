/*
 * Holds the colour roles of one theme as plain values that are copied and compared as a whole.
 */
#pragma once

#include "src/themes/color.h"

namespace mensalo {

// The colour roles of a theme.
struct ColorScheme {
  // Independent of the colours: isDark reads only this flag, so a dark scheme has to set it.
  Brightness brightness = Brightness::light;
  // A role that is not set stays 0, which is transparent black.
  Color primary, onPrimary, primaryContainer, onPrimaryContainer;
  Color secondary, onSecondary, secondaryContainer, onSecondaryContainer;
  Color tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
  Color error, onError, errorContainer, onErrorContainer;
  Color surface, onSurface, surfaceVariant, onSurfaceVariant;
  Color surfaceDim, surfaceBright, surfaceContainerLowest, surfaceContainerLow;
  Color surfaceContainer, surfaceContainerHigh, surfaceContainerHighest;
  Color outline, outlineVariant, shadow, scrim;
  Color inverseSurface, inverseOnSurface, inversePrimary, surfaceTint;

  bool isDark() const { return brightness == Brightness::dark; }
  bool operator==(const ColorScheme&) const = default;
};

}  // namespace mensalo

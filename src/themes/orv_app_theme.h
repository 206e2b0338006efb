/*
 * Offers the tenant's colour schemes and finished themes; the base themes behind them stay
 * private.
 */
#pragma once

#include "src/themes/theme.h"

namespace mensalo {

class OrvAppTheme {
 public:
  static const ColorScheme& lightColorScheme();
  static const ColorScheme& darkColorScheme();
  static Theme lightTheme();
  static Theme darkTheme();

 private:
  static const Theme& baseLight();
  static const Theme& baseDark();
};

}  // namespace mensalo

/*
 * Hands out the vik colour schemes as shared references and the finished themes as values the
 * caller owns; the private functions are the steps that build them.
 */
#pragma once

#include "src/themes/theme.h"

namespace mensalo {

class VikAppTheme {
 public:
  static const ColorScheme& lightColorScheme();
  static const ColorScheme& darkColorScheme();
  static Theme lightTheme();
  static Theme darkTheme();

 private:
  static const Theme& baseLight();
  static const Theme& baseDark();
  static Theme buildBaseTheme(const ColorScheme& scheme, Brightness brightness);
  static TextTheme buildTextTheme(const TextTheme& base, const ColorScheme& scheme, bool isDark);
  static Theme withComponents(Theme theme);
};

}  // namespace mensalo

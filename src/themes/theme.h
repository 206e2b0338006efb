#pragma once

#include <optional>
#include <string>
#include <vector>

#include "src/themes/app_html_theme_data.h"
#include "src/themes/brand_color_theme_data.h"
#include "src/themes/card_button_theme_data.h"
#include "src/themes/color_scheme.h"
#include "src/themes/list_tile_theme_data.h"
#include "src/themes/text_style.h"

namespace mensalo {

struct AppBarThemeData {
  std::optional<Color> backgroundColor;
  std::optional<Color> foregroundColor;
  std::optional<TextStyle> titleTextStyle;
  std::optional<TextStyle> toolbarTextStyle;
  bool operator==(const AppBarThemeData&) const = default;
};

// A complete tenant theme: colours, fonts, text styles, component styles and the extensions
// the program's own components read.
struct Theme {
  Brightness brightness = Brightness::light;
  std::string fontFamily;
  std::vector<std::string> fontFamilyFallback;
  ColorScheme colorScheme;
  TextTheme textTheme;
  TextTheme primaryTextTheme;
  ListTileThemeData listTileTheme;
  AppBarThemeData appBarTheme;
  std::optional<BrandColorThemeData> brandColor;
  std::optional<CardButtonThemeData> cardButton;
  std::optional<AppHtmlThemeData> appHtml;

  bool isDark() const { return brightness == Brightness::dark; }
  // The attached extensions by type name, in the order they were attached.
  std::vector<std::string> extensionNames() const;
  bool operator==(const Theme&) const = default;
};

}  // namespace mensalo

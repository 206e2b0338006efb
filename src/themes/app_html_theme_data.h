#pragma once

#include <string>

#include "src/themes/html_style.h"

namespace mensalo {

struct Theme;

enum class HtmlLinkColorRole { body, primary, secondary };

// Fonts, sizes and spacing of HTML texts.
struct AppHtmlThemeData {
  std::string bodyFontFamily;
  std::string headingFontFamily;
  std::string boldFontFamily;
  double bodyFontSize = 16;
  double h1FontSize = 0, h2FontSize = 0, h3FontSize = 0;
  double h1MarginTop = 0, h1MarginBottom = 0;
  double h2MarginTop = 0, h2MarginBottom = 0;
  double h3MarginTop = 0, h3MarginBottom = 0;
  double paragraphBottomMargin = 0;
  double listIndent = 0;
  double listItemBottomMargin = 0;
  bool underlineLinks = false;
  bool h2UsesSecondaryColor = false;
  bool h3UsesH2Color = false;
  HtmlLinkColorRole linkColorRole = HtmlLinkColorRole::body;

  static AppHtmlThemeData orv();
  static AppHtmlThemeData plattora();
  static AppHtmlThemeData vik();

  // Without another HTML extension the result is this one unchanged.
  AppHtmlThemeData lerp(const AppHtmlThemeData* other, double t) const;
  HtmlStyles buildDocumentStyles(const Theme& theme) const;
  HtmlStyles buildCompactStyles(const Theme& theme, double paragraphBottomMargin) const;
  bool operator==(const AppHtmlThemeData&) const = default;
};

// Styles for documents (legal texts, maintenance notices), from the theme's HTML extension.
HtmlStyles buildAppHtmlStyles(const Theme& theme);
// Styles for short texts; paragraphs get no margin unless paragraphBottomMargin is above 0.
HtmlStyles buildAppCompactHtmlStyles(const Theme& theme, double paragraphBottomMargin = 0);

}  // namespace mensalo

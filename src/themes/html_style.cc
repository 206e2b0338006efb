/*
 * Writes a list of tag styles as CSS rules and finds the style of a single tag. Each value that is
 * set becomes one declaration; an absent one is left out, so the cascade decides it.
 */
#include "src/themes/html_style.h"

#include <cstdio>

namespace mensalo {

std::string cssNumber(double v) {
  char buffer[32];
  // Keeps at most six significant digits: 20.0 / 14 is written as 1.42857.
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}

namespace {

void sides(std::string& css, const char* property, const HtmlBoxSides& box) {
  const std::pair<const char*, std::optional<double>> parts[] = {
      {"top", box.top}, {"right", box.right}, {"bottom", box.bottom}, {"left", box.left}};
  for (const auto& [side, value] : parts) {
    // Zero is a set value and is written as 0px, which can cancel a default margin; only an absent
    // side is skipped.
    if (value) css += std::string(property) + "-" + side + ":" + cssNumber(*value) + "px;";
  }
}

}  // namespace

const HtmlStyle* findHtmlStyle(const HtmlStyles& styles, const std::string& tag) {
  // The first entry wins for a repeated tag. The result points into styles, so it is valid only
  // while that list lives unchanged.
  for (const auto& [name, style] : styles) {
    if (name == tag) return &style;
  }
  return nullptr;
}

std::string htmlStylesToCss(const HtmlStyles& styles) {
  std::string css;
  for (const auto& [tag, s] : styles) {
    css += tag + "{";
    // Family names come from our own theme tables, never from outside input.
    if (s.fontFamily) css += "font-family:\"" + *s.fontFamily + "\";";
    if (s.fontSize) css += "font-size:" + cssNumber(*s.fontSize) + "px;";
    // Written without a unit, so CSS reads it as a multiple of the font size.
    if (s.lineHeight) css += "line-height:" + cssNumber(*s.lineHeight) + ";";
    if (s.fontWeight) css += "font-weight:" + std::to_string(*s.fontWeight) + ";";
    if (s.color) css += "color:" + s.color->toCss() + ";";
    if (s.textAlign) css += "text-align:" + *s.textAlign + ";";
    if (s.textDecoration) css += "text-decoration:" + *s.textDecoration + ";";
    if (s.listStyleType) css += "list-style-type:" + *s.listStyleType + ";";
    sides(css, "margin", s.margin);
    sides(css, "padding", s.padding);
    css += "}\n";
  }
  return css;
}

}  // namespace mensalo

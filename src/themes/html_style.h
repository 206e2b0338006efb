#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "src/themes/color.h"

namespace mensalo {

// One side-by-side box value; an absent side is not set.
struct HtmlBoxSides {
  std::optional<double> top, right, bottom, left;
  static HtmlBoxSides all(double v) { return {v, v, v, v}; }
  bool operator==(const HtmlBoxSides&) const = default;
};

// The style of one tag in an HTML text.
struct HtmlStyle {
  std::optional<std::string> fontFamily;
  std::optional<double> fontSize;  // px
  std::optional<double> lineHeight;
  std::optional<int> fontWeight;
  std::optional<Color> color;
  std::optional<std::string> textAlign;
  std::optional<std::string> textDecoration;
  std::optional<std::string> listStyleType;
  HtmlBoxSides margin;
  HtmlBoxSides padding;

  bool operator==(const HtmlStyle&) const = default;
};

// Tag name to style, in the order the rules are written.
using HtmlStyles = std::vector<std::pair<std::string, HtmlStyle>>;

const HtmlStyle* findHtmlStyle(const HtmlStyles& styles, const std::string& tag);
// A number as CSS writes it: shortest form, no trailing zeros.
std::string cssNumber(double v);
// The rules as a CSS style sheet for the HTML view.
std::string htmlStylesToCss(const HtmlStyles& styles);

}  // namespace mensalo

/*
 * Writes CSS rules that recolour fill and stroke attributes of the lettering colour, skipping
 * elements that also carry an opacity attribute.
 */
#include "src/themes/vik_dark_logo_color_mapper.h"

namespace mensalo {

std::string VikDarkLogoColorMapper::stylesheet() {
  const std::string white = substitute(kLettering).toHexRgb();
  std::string css;
  for (const char* property : {"fill", "stroke"}) {
    const std::string p = property;
    // Attribute selectors compare text, so each spelling needs its own rule.
    for (const std::string& spelling : {kLettering.toHexRgb(), std::string("#3b3b43")}) {
      css += "[" + p + "=\"" + spelling + "\"]:not([" + p + "-opacity]):not([opacity]) {" + p +
             ": " + white + ";}\n";
    }
  }
  return css;
}

}  // namespace mensalo

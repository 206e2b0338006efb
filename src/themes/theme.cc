/*
 * Lists which optional extensions a theme carries, in a fixed order; an absent one adds no name.
 */
#include "src/themes/theme.h"

namespace mensalo {

std::vector<std::string> Theme::extensionNames() const {
  std::vector<std::string> names;
  if (brandColor) names.push_back("BrandColorThemeData");
  if (cardButton) names.push_back("CardButtonThemeData");
  if (appHtml) names.push_back("AppHtmlThemeData");
  return names;
}

}  // namespace mensalo

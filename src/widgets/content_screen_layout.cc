/*
 * Works out, from the window's size and the keyboard's state alone, which header picture to use
 * and where header and sheet should come to rest. It keeps no state.
 */
#include "src/widgets/content_screen_layout.h"

namespace mensalo {

std::optional<std::string> ContentScreenLayout::resolveHeaderImagePath(
    const std::optional<std::string>& headerImage, double width, double height) {
  if (!headerImage) return std::nullopt;
  // The height is tested first, so the division never meets zero.
  if (height <= 0 || width / height < kDesktopAspectRatio) return headerImage;
  const std::string& path = *headerImage;
  if (path.find("_desktop.") != std::string::npos) return path;
  const auto dot = path.rfind('.');
  if (dot == std::string::npos || dot == 0) return path;
  // The suffix goes before the extension: "img/a.png" becomes "img/a_desktop.png".
  return path.substr(0, dot) + "_desktop" + path.substr(dot);
}

ContentScreenLayout ContentScreenLayout::compute(bool hasHeaderImage, bool keyboardVisible,
                                                 double windowHeight) {
  ContentScreenLayout l;
  l.headerHeight = hasHeaderImage ? kHeaderFraction * windowHeight : 0;
  const bool shown = hasHeaderImage && !keyboardVisible;
  // With the keyboard up the header gives all its room to the content.
  l.overlapTarget = shown ? kOverlap : (hasHeaderImage ? l.headerHeight : 0);
  // The sheet starts kOverlap above the header's bottom edge, so its rounded corners lie over the
  // picture; otherwise it starts at the top with square corners.
  l.sheetTopTarget = shown ? kFixedHeaderHeight - kOverlap : 0;
  l.radiusTarget = shown ? kOverlap : 0;
  return l;
}

}  // namespace mensalo

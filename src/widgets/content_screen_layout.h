#pragma once

#include <optional>
#include <string>

namespace mensalo {

// The rules of the page frame's header, apart from any widget.
struct ContentScreenLayout {
  static constexpr double kHeaderFraction = 0.3125;
  static constexpr double kFixedHeaderHeight = 212;
  static constexpr double kOverlap = 30;
  static constexpr double kDesktopAspectRatio = 1.3;

  // From an aspect ratio of 1.3 on, the "_desktop" variant of the header image.
  static std::optional<std::string> resolveHeaderImagePath(
      const std::optional<std::string>& headerImage, double width, double height);

  double headerHeight = 0;
  double overlapTarget = 0;   // scrolling layout
  double sheetTopTarget = 0;  // fixed layout
  double radiusTarget = 0;

  static ContentScreenLayout compute(bool hasHeaderImage, bool keyboardVisible,
                                     double windowHeight);
};

}  // namespace mensalo

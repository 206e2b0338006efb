/*
 * Pins the plain arithmetic behind the content screen without building a widget. One half checks
 * which image file a path and a window size select, the other which header height, overlap, sheet
 * top and corner radius follow from header, keyboard and height. The widget tests expect the same
 * numbers on screen.
 */
#include <gmock/gmock.h>

#include "src/widgets/content_screen_layout.h"

namespace mensalo {
namespace {

struct PathCase {
  const char* path;
  double width, height;
  const char* expected;
};

class HeaderPath : public ::testing::TestWithParam<PathCase> {};

// 1299 / 1000 = 1.299 keeps the plain image and 1300 / 1000 = 1.3 switches, so the limit itself
// counts as desktop. A path that already has the suffix gets no second one, and without an
// extension to insert it before, the path stays as it is.
TEST_P(HeaderPath, TakesTheDesktopVariantFromAspectRatio13) {
  const auto& c = GetParam();
  EXPECT_EQ(ContentScreenLayout::resolveHeaderImagePath(std::string(c.path), c.width, c.height),
            c.expected);
}

INSTANTIATE_TEST_SUITE_P(All, HeaderPath,
                         ::testing::Values(PathCase{"assets/images/header/help.jpg", 1299, 1000,
                                                    "assets/images/header/help.jpg"},
                                           PathCase{"assets/images/header/help.jpg", 1300, 1000,
                                                    "assets/images/header/help_desktop.jpg"},
                                           PathCase{"assets/images/header/help_desktop.jpg", 1920,
                                                    1080, "assets/images/header/help_desktop.jpg"},
                                           PathCase{".hidden", 1920, 1080, ".hidden"},
                                           PathCase{"noext", 1920, 1080, "noext"}));

TEST(ContentScreenLayout, NoHeaderImageMeansNoHeader) {
  EXPECT_EQ(ContentScreenLayout::resolveHeaderImagePath(std::nullopt, 1920, 1080), std::nullopt);
  auto l = ContentScreenLayout::compute(false, false, 800);
  EXPECT_EQ(l.headerHeight, 0);
  EXPECT_EQ(l.overlapTarget, 0);
  EXPECT_EQ(l.sheetTopTarget, 0);
  EXPECT_EQ(l.radiusTarget, 0);
}

TEST(ContentScreenLayout, KeyboardGivesTheHeaderRoomToTheContent) {
  // 250 is 0.3125 * 800, and 182 is 212 - 30.
  auto shown = ContentScreenLayout::compute(true, false, 800);
  EXPECT_DOUBLE_EQ(shown.headerHeight, 250);
  EXPECT_EQ(shown.overlapTarget, 30);
  EXPECT_EQ(shown.sheetTopTarget, 182);
  EXPECT_EQ(shown.radiusTarget, 30);
  auto keyboard = ContentScreenLayout::compute(true, true, 800);
  // The overlap now equals the header's whole height, so the content covers it completely.
  EXPECT_DOUBLE_EQ(keyboard.overlapTarget, 250);
  EXPECT_EQ(keyboard.sheetTopTarget, 0);
  EXPECT_EQ(keyboard.radiusTarget, 0);
}

}  // namespace
}  // namespace mensalo

#include <gtest/gtest.h>

#include "desktop_shell/my_application.h"

namespace {

struct DecorationCase {
  bool hasScreen;
  bool isX11;
  const char* windowManager;
  bool headerBar;
};

class DecorationTest : public ::testing::TestWithParam<DecorationCase> {};

TEST_P(DecorationTest, ChoosesHeaderBarOrPlainTitle) {
  const auto& c = GetParam();
  EXPECT_EQ(my_application_use_header_bar(c.hasScreen, c.isX11, c.windowManager) != FALSE,
            c.headerBar);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DecorationTest,
    ::testing::Values(
        // Wayland or any other backend: header bar, whatever the name.
        DecorationCase{true, false, nullptr, true}, DecorationCase{true, false, "Mutter", true},
        // No screen at all: header bar.
        DecorationCase{false, false, nullptr, true}, DecorationCase{false, true, "unknown", true},
        // X11 under exactly "GNOME Shell": header bar.
        DecorationCase{true, true, "GNOME Shell", true},
        // X11 under anything else, a missing name included: plain title.
        DecorationCase{true, true, "unknown", false}, DecorationCase{true, true, nullptr, false},
        DecorationCase{true, true, "gnome shell", false},
        DecorationCase{true, true, "GNOME Shell ", false},
        DecorationCase{true, true, "Xfwm4", false}, DecorationCase{true, true, "", false}));

}  // namespace

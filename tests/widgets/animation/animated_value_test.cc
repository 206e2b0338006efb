#include <gmock/gmock.h>
#include <gtkmm/drawingarea.h>

#include "mensalo/async/virtual_clock.h"
#include "mensalo/ui/curves.h"
#include "src/widgets/animated_value.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo {
namespace {

using ui::Curve;

TEST(Curves, KeepTheirEndsAndShape) {
  for (Curve c :
       {Curve::linear, Curve::easeInOut, Curve::easeOut, Curve::easeOutCubic, Curve::decelerate}) {
    EXPECT_EQ(ui::transform(c, 0), 0);
    EXPECT_EQ(ui::transform(c, 1), 1);
    EXPECT_EQ(ui::transform(c, -0.5), 0);
    EXPECT_EQ(ui::transform(c, 1.5), 1);
    double previous = 0;
    for (int i = 1; i <= 100; ++i) {
      const double y = ui::transform(c, i / 100.0);
      EXPECT_GE(y, previous) << "falls at " << i;
      previous = y;
    }
  }
  for (double t : {0.1, 0.25, 0.4}) {
    // Ease-in-out is point-symmetric about the middle and slow at both ends.
    EXPECT_NEAR(ui::transform(Curve::easeInOut, t) + ui::transform(Curve::easeInOut, 1 - t), 1,
                1e-9);
    EXPECT_LT(ui::transform(Curve::easeInOut, t), t);
    // Ease-out and decelerate are fast at the start.
    EXPECT_GT(ui::transform(Curve::easeOut, t), t);
    EXPECT_DOUBLE_EQ(ui::transform(Curve::decelerate, t), 1 - (1 - t) * (1 - t));
  }
  EXPECT_NEAR(ui::transform(Curve::easeInOut, 0.5), 0.5, 1e-9);
  // Ease-out-cubic is most of the way there by the middle.
  EXPECT_NEAR(ui::transform(Curve::easeOutCubic, 0.5), 1 - 0.5 * 0.5 * 0.5, 2e-3);
}

struct Animated : test::ComponentTestInit {
  VirtualClock clock;
  test::AnimationsOnClock animations;
  Gtk::DrawingArea owner;
  std::vector<double> frames;
  AnimatedValue value{owner, 200, Curve::linear, [this]() { frames.push_back(value.value()); }};
};

TEST(AnimatedValue, FirstTargetAtOnceLaterOnesFromThePresentValue) {
  Animated a;
  a.value.setTarget(10);
  EXPECT_EQ(a.value.value(), 10);
  EXPECT_FALSE(a.value.isRunning());

  a.value.setTarget(110);
  a.clock.advance(16 * 6);  // 96 of 200 ms
  EXPECT_NEAR(a.value.value(), 10 + 100 * 96.0 / 200, 1e-9);
  // A new target mid-run starts from where the value is, over the full duration.
  const double from = a.value.value();
  a.value.setTarget(0);
  a.clock.advance(16 * 5);  // 80 ms
  EXPECT_NEAR(a.value.value(), from * (1 - 80.0 / 200), 1e-9);
  a.clock.advance(128);
  EXPECT_EQ(a.value.value(), 0);
  EXPECT_FALSE(a.value.isRunning());
  // Finished: no more frames.
  const std::size_t count = a.frames.size();
  a.clock.advance(500);
  EXPECT_EQ(a.frames.size(), count);
}

TEST(AnimatedValue, OneRunWithItsOwnDurationAndCurve) {
  Animated a;
  a.value.jumpTo(0);
  a.value.animateTo(1, 400, Curve::easeOut);
  a.clock.advance(208);
  EXPECT_NEAR(a.value.value(), ui::transform(Curve::easeOut, 208.0 / 400), 1e-9);
  a.clock.advance(192);
  EXPECT_EQ(a.value.value(), 1);
  // The next plain target takes the value's own 200 ms, linear.
  a.value.setTarget(0);
  a.clock.advance(96);
  EXPECT_NEAR(a.value.value(), 1 - 96.0 / 200, 1e-9);
}

}  // namespace
}  // namespace mensalo

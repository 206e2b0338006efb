/*
 * Checks the pinned scrollbar on two levels: the size arithmetic with hand-made scroll positions,
 * and the real widget in a window driven by synthetic pointer events. Most widget cases use a
 * strip with 2000 of content in a view of 500, so the adjustment runs from 0 to 1500 and the
 * result is read back from it. Button repeats run on a virtual clock, so a case moves time itself
 * instead of waiting. A bar that is given a callback reports a fraction and leaves its adjustment
 * alone.
 */
#include <gmock/gmock.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/box.h>
#include <gtkmm/window.h>

#include "mensalo/async/virtual_clock.h"
#include "src/widgets/pinned_scrollbar_overlay.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo {
namespace {

using test::WidgetTester;

// max is the largest offset, not the content height: the content is max plus viewport, so (500,
// 500) stands for a content of 1000.
ScrollPosition position(double max, double viewport, double pixels = 0) {
  ScrollPosition p;
  p.measured = true;
  p.maxScrollExtent = max;
  p.viewport = viewport;
  p.pixels = pixels;
  return p;
}

TEST(PinnedScrollbarGeometry, FollowsTheSizingRules) {
  // Nothing to scroll, or not measured: nothing shown.
  EXPECT_FALSE(PinnedScrollbarGeometry::compute(position(0, 500), 500, 0, {}).visible);
  EXPECT_FALSE(PinnedScrollbarGeometry::compute(ScrollPosition{}, 500, 0, {}).visible);

  // Half way down: the track is 500 less 20, the thumb takes the visible share 500 / 1000 of it,
  // its top is half of the remaining 240, and the step is 8 % of 500.
  auto g = PinnedScrollbarGeometry::compute(position(500, 500, 250), 500, 0, {});
  EXPECT_TRUE(g.visible);
  EXPECT_DOUBLE_EQ(g.trackHeight, 480);
  EXPECT_DOUBLE_EQ(g.thumbHeight, 240);
  EXPECT_DOUBLE_EQ(g.fraction, 0.5);
  EXPECT_DOUBLE_EQ(g.thumbTop, 120);
  EXPECT_DOUBLE_EQ(g.step, 40);

  // A very long content keeps the thumb 44 high; the step stays within 32..96.
  g = PinnedScrollbarGeometry::compute(position(100000, 2000), 2000, 0, {});
  // The visible share alone would give 1980 * 2000 / 102000, about 39, and 8 % of 2000 is 160, so
  // both limits take hold. In the last check 8 % of 100 is 8, raised to 32.
  EXPECT_DOUBLE_EQ(g.thumbHeight, 44);
  EXPECT_DOUBLE_EQ(g.step, 96);
  EXPECT_DOUBLE_EQ(PinnedScrollbarGeometry::compute(position(1000, 100), 100, 0, {}).step, 32);

  // A viewport of height 0: step 48, share 0.25, fraction 0.
  g = PinnedScrollbarGeometry::compute(position(100, 0, 50), 300, 0, {});
  EXPECT_DOUBLE_EQ(g.step, 48);
  EXPECT_DOUBLE_EQ(g.fraction, 0);

  // Linked mode: the fraction is given and the extent is at least the linked one.
  g = PinnedScrollbarGeometry::compute(position(100, 500, 100), 500, 1500, 1.7);
  // The given 1.7 is held to 1. The extent becomes max(100, 1500), the content 1500 + 500, and the
  // thumb 120.
  EXPECT_DOUBLE_EQ(g.fraction, 1.0);
  EXPECT_DOUBLE_EQ(g.thumbHeight, 480 * 500.0 / 2000.0);
}

struct Strip : test::ComponentTestInit {
  Gtk::Window window;
  Gtk::Box box;
  // Has to stay above bar: members are built in the order of declaration, and bar takes the
  // adjustment.
  Glib::RefPtr<Gtk::Adjustment> adjustment = Gtk::Adjustment::create(0, 0, 2000, 1, 100, 500);
  PinnedScrollbarOverlay bar{adjustment, 16};

  Strip() {
    box.pack_end(bar, false, false);
    window.add(box);
    window.show_all();
    WidgetTester::resize(window.gobj(), 200, 500);
    test::settle(GTK_WIDGET(bar.gobj()));
  }
  GtkWidget* part(const char* name) {
    return WidgetTester::findByName(GTK_WIDGET(bar.gobj()), name);
  }
};

TEST(PinnedScrollbarOverlay, HeldDownButtonStepsOnceThenRepeatsAfter350Ms) {
  Strip strip;
  VirtualClock clock;
  GtkWidget* down = strip.part("pinned_scrollbar_down");
  ASSERT_NE(down, nullptr);
  const double step = 40;  // 8 % of the 500 high viewport
  test::pressAt(down, 5, 5);
  EXPECT_DOUBLE_EQ(strip.adjustment->get_value(), step);
  clock.advance(349);
  EXPECT_DOUBLE_EQ(strip.adjustment->get_value(), step);
  clock.advance(1);
  EXPECT_DOUBLE_EQ(strip.adjustment->get_value(), 2 * step);
  // Repeats fall at 350, 410, 470 and 530 ms; with the step of the press itself that makes five,
  // or 200.
  clock.advance(60 * 3);
  EXPECT_DOUBLE_EQ(strip.adjustment->get_value(), 5 * step);
  test::releaseAt(down, 5, 5);
  clock.advance(600);
  EXPECT_DOUBLE_EQ(strip.adjustment->get_value(), 5 * step);
  // The release has to cancel the repeat timer, not merely make it do nothing.
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST(PinnedScrollbarOverlay, RepeatStopsAtTheEnd) {
  Strip strip;
  VirtualClock clock;
  strip.adjustment->set_value(1480);
  test::pressAt(strip.part("pinned_scrollbar_down"), 5, 5);
  // One step from 1480 would reach 1520, but the range ends at 2000 - 500 = 1500 and later repeats
  // must stay there.
  clock.advance(350 + 60 * 5);
  EXPECT_DOUBLE_EQ(strip.adjustment->get_value(), 1500);
  test::releaseAt(strip.part("pinned_scrollbar_down"), 5, 5);
}

TEST(PinnedScrollbarOverlay, TrackTapCentresTheThumbAndDragReachesTheEnd) {
  Strip strip;
  GtkWidget* track = strip.part("pinned_scrollbar_track");
  ASSERT_NE(track, nullptr);
  // The thumb is 480 * 500 / 2000 = 120 high and leaves 360 of travel, so the tap lands at 180 +
  // 60 = 240.
  auto g = strip.bar.geometry();
  // The thumb's centre under the pointer: a tap at travel/2 + thumb/2 is the middle.
  test::pressAt(track, 5, g.travel / 2 + g.thumbHeight / 2);
  test::releaseAt(track, 5, g.travel / 2 + g.thumbHeight / 2);
  EXPECT_NEAR(strip.adjustment->get_value(), 750, 0.5);
  test::pressAt(track, 5, 10);
  // Centred on 470 the thumb's top would be at 410, beyond the travel of 360, so the view goes to
  // its end.
  test::motionAt(track, 5, 470);
  test::releaseAt(track, 5, 470);
  EXPECT_DOUBLE_EQ(strip.adjustment->get_value(), 1500);
}

TEST(PinnedScrollbarOverlay, LinkedModeReportsTheFractionWithoutScrolling) {
  test::initComponentTests();
  Gtk::Window window;
  auto adjustment = Gtk::Adjustment::create(0, 0, 2000, 1, 100, 500);
  // Lies outside the range of fractions, so a callback that did not run cannot pass for a result.
  double reported = -1;
  PinnedScrollbarOverlay bar(adjustment, 14, 0, [&](double f) { reported = f; });
  window.add(bar);
  window.show_all();
  WidgetTester::resize(window.gobj(), 14, 500);
  GtkWidget* track = WidgetTester::findByName(GTK_WIDGET(bar.gobj()), "pinned_scrollbar_track");
  test::settle(track);
  // Far below the 500 high bar: the fraction is held to 1 instead of growing with the distance.
  test::pressAt(track, 5, 1000);
  test::releaseAt(track, 5, 1000);
  EXPECT_DOUBLE_EQ(reported, 1.0);
  EXPECT_DOUBLE_EQ(adjustment->get_value(), 0);
  // Width 14 leaves 2 on the right of the 10 wide parts.
  auto bounds = test::boundsIn(track, GTK_WIDGET(bar.gobj()));
  EXPECT_EQ(bounds.x, 2);
  EXPECT_EQ(bounds.width, 10);
}

TEST(PinnedScrollbarOverlay, ShowsNothingWithoutOverflow) {
  Strip strip;
  // The upper bound equals the page size, which leaves a scroll extent of 0.
  strip.adjustment->configure(0, 0, 500, 1, 100, 500);
  WidgetTester::pump();
  EXPECT_FALSE(WidgetTester::isShown(strip.part("pinned_scrollbar_up")));
  EXPECT_FALSE(WidgetTester::isShown(strip.part("pinned_scrollbar_track")));
}

TEST(PinnedScrollbarOverlay, PicturesInLightAndDark) {
  for (Brightness b : {Brightness::light, Brightness::dark}) {
    // Must come before useTheme: its first run sets the light theme, and Strip would otherwise
    // trigger that after dark was chosen.
    test::initComponentTests();
    test::useTheme(b);
    Strip strip;
    strip.adjustment->set_value(600);
    test::writeCheckedPng(GTK_WIDGET(strip.window.gobj()),
                          b == Brightness::light ? "scrollbar_light" : "scrollbar_dark");
  }
  // The theme is shared by the whole process, so later cases need light back.
  test::useTheme(Brightness::light);
}

}  // namespace
}  // namespace mensalo

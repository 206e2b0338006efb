/*
 * Builds real windows at fixed sizes and checks a shimmer placeholder, a loading overlay and a
 * ring indicator by reading back bounds, pixels, click counts and the indicator's turn. The two
 * fixtures do their layout in the constructor, so a test body starts with a window already shown
 * and sized. The theme is shared by the whole process, so it must be chosen before the widgets
 * that read it are built, and put back afterwards. Where turning matters, a virtual clock set up
 * before the indicator supplies the time.
 */
#include <gmock/gmock.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include <cmath>
#include <optional>
#include <vector>

#include "mensalo/async/virtual_clock.h"
#include "src/widgets/circular_progress_indicator.h"
#include "src/widgets/loading_overlay.h"
#include "src/widgets/shimmer_loading.h"
#include "src/widgets/widget_theme.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo {
namespace {

using test::WidgetTester;

TEST(ShimmerLoading, BodyTextBarsAreEightHighFourApart) {
  test::initComponentTests();
  Gtk::Window window;
  ShimmerLoading* shimmer = ShimmerLoading::withBodyText(Color(0xFFCCCCCC), 3);
  window.add(*shimmer);
  window.show_all();
  // The height leaves room to spare: three bars of 8 and two gaps of 4 take 32 of the 60. A
  // centred column would start at 14, so the check for 0 below tells the two apart.
  WidgetTester::resize(window.gobj(), 200, 60);
  auto bars = WidgetTester::findAllByName(GTK_WIDGET(window.gobj()), "shimmer_bar");
  // Stops the test here on a wrong count, because the bars are indexed next.
  ASSERT_EQ(bars.size(), 3u);
  test::settle(bars[2]);
  auto first = test::boundsIn(bars[0], GTK_WIDGET(window.gobj()));
  auto second = test::boundsIn(bars[1], GTK_WIDGET(window.gobj()));
  EXPECT_EQ(first.height, 8);
  EXPECT_EQ(second.y - (first.y + first.height), 4);
  EXPECT_EQ(first.width, 200);
  // The column takes the room it is given and its lines start at its top.
  EXPECT_EQ(first.y, 0);
  EXPECT_EQ(test::boundsIn(GTK_WIDGET(shimmer->gobj()), GTK_WIDGET(window.gobj())).height, 60);
  // Zero lines are a valid request and give a widget without bars. It is examined without ever
  // joining a window.
  EXPECT_TRUE(
      WidgetTester::findAllByName(
          GTK_WIDGET(ShimmerLoading::withBodyText(Color(0xFF000000), 0)->gobj()), "shimmer_bar")
          .empty());
}

TEST(ShimmerLoading, BandColoursOnlyWhereThePlaceholderPaints) {
  test::initComponentTests();
  Gtk::Window window;
  Gtk::Box box(Gtk::ORIENTATION_VERTICAL);
  ShimmerLoading* shimmer = ShimmerLoading::withHeadline(Color(0xFF000000));
  shimmer->set_valign(Gtk::ALIGN_START);
  // Packed without expanding, the shimmer keeps its own height, which leaves the lower part of the
  // window bare for the sample at y 80.
  box.pack_start(*shimmer, false, false);
  window.add(box);
  window.show_all();
  WidgetTester::resize(window.gobj(), 300, 100);
  test::settle(GTK_WIDGET(shimmer->gobj()));
  // Pins the band to one place, so the sampled pixel does not depend on how long settling took.
  shimmer->setSlide(0.0);
  // On the bar the light band replaces the bar's black; below it the window stays as it was.
  Color onBar = test::pixelAt(GTK_WIDGET(shimmer->gobj()), 150, 13);
  EXPECT_GT(onBar.red(), 0xD0);
  EXPECT_EQ(onBar.alpha(), 0xFF);
  Color outside = test::pixelAt(GTK_WIDGET(window.gobj()), 150, 80);
  Color windowBg = test::pixelAt(GTK_WIDGET(window.gobj()), 5, 80);
  EXPECT_EQ(outside, windowBg);
}

// The base is constructed before the members, so the test setup has run by the time the widgets
// are made and the theme's colours are read. The click handler holds this object's address, so a
// Covered must stay where it was built.
struct Covered : test::ComponentTestInit {
  Gtk::Window window;
  Gtk::Overlay overlay;
  Gtk::Button button{"Beneath"};
  LoadingOverlay loading{kBlack.withAlpha(150), WidgetTheme::current().colorScheme.onPrimary,
                         WidgetTheme::current().colorScheme.primary};
  int clicks = 0;
  Covered() {
    button.signal_clicked().connect([this] { ++clicks; });
    overlay.add(button);
    overlay.add_overlay(loading);
    window.add(overlay);
    window.show_all();
    WidgetTester::resize(window.gobj(), 300, 200);
  }
};

TEST(LoadingOverlay, HiddenItLetsInputThroughShownItBlocksIt) {
  Covered c;
  // The fixture has already called show_all on the window, so this also proves that the overlay
  // stays hidden through it until setShown asks for it.
  EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(c.loading.gobj())));
  c.loading.setShown(true);
  test::settle(GTK_WIDGET(c.loading.gobj()));
  // The centre of the 300 by 200 window, where the button lies directly under the overlay.
  test::pressAt(GTK_WIDGET(c.loading.gobj()), 150, 100);
  test::releaseAt(GTK_WIDGET(c.loading.gobj()), 150, 100);
  EXPECT_EQ(c.clicks, 0);
  c.loading.setShown(false);
  WidgetTester::pump();
  EXPECT_FALSE(WidgetTester::isShown(GTK_WIDGET(c.loading.gobj())));
}

TEST(LoadingOverlay, PositiveFractionMakesTheIndicatorDeterminate) {
  Covered c;
  // Zero and negative values count as no known progress, just like an absent one. A single overlay
  // takes all four in turn, so the last step also covers the change from indeterminate to
  // determinate.
  for (auto [fraction, determinate] : std::vector<std::pair<std::optional<double>, bool>>{
           {std::nullopt, false}, {0.0, false}, {-0.5, false}, {0.4, true}}) {
    c.loading.setProgressFraction(fraction);
    EXPECT_EQ(c.loading.determinate(), determinate);
  }
}

TEST(LoadingOverlay, PicturesInLightAndDark) {
  for (Brightness b : {Brightness::light, Brightness::dark}) {
    test::initComponentTests();
    // Has to come before Covered, whose member initialisers take their colours from the current
    // theme.
    test::useTheme(b);
    Covered c;
    // A determinate indicator does not turn, so the picture comes out the same whenever it is
    // taken.
    c.loading.setProgressFraction(0.4);
    c.loading.setShown(true);
    test::writeCheckedPng(GTK_WIDGET(c.window.gobj()), b == Brightness::light
                                                           ? "loading_overlay_light"
                                                           : "loading_overlay_dark");
    Gtk::Window shimmerWindow;
    Gtk::Box column(Gtk::ORIENTATION_VERTICAL, 12);
    column.property_margin() = 12;
    const Color placeholder = WidgetTheme::current().colorScheme.surfaceContainerHigh;
    column.pack_start(*ShimmerLoading::withHeadline(placeholder), false, false);
    column.pack_start(*ShimmerLoading::withBodyText(placeholder, 3), false, false);
    shimmerWindow.add(column);
    shimmerWindow.show_all();
    WidgetTester::resize(shimmerWindow.gobj(), 320, 120);
    test::writeCheckedPng(GTK_WIDGET(shimmerWindow.gobj()),
                          b == Brightness::light ? "shimmer_light" : "shimmer_dark");
  }
  // Later tests in the same process would otherwise inherit the dark theme.
  test::useTheme(Brightness::light);
}

// An indicator of 40 with a stroke of 4 in red on white, alone in a window.
struct ShownIndicator {
  explicit ShownIndicator(std::optional<double> fraction) {
    setWidgetCss(box, "background-color: #ffffff;");
    indicator = Gtk::make_managed<CircularProgressIndicator>(40, 4, Color(0xFFFF0000));
    indicator->setProgressFraction(fraction);
    // Start alignment keeps the ring at 40 by 40 in the top left of the 60 wide window. paintedAt
    // relies on this when it takes 20, 20 as the centre.
    indicator->set_halign(Gtk::ALIGN_START);
    indicator->set_valign(Gtk::ALIGN_START);
    box.pack_start(*indicator, false, false);
    window.add(box);
    window.show_all();
    WidgetTester::resize(window.gobj(), 60, 60);
    test::settle(GTK_WIDGET(indicator->gobj()));
  }
  // Whether the ring is painted at this angle (degrees clockwise from the top).
  bool paintedAt(double degrees) {
    // The radius 18 is the middle of the stroke: half of 40 less half of 4. Taking off 90 moves
    // zero from the right to the top, and as y grows downwards, larger angles go clockwise: 0
    // degrees samples (20, 2) and 90 degrees samples (38, 20).
    const double a = (degrees - 90) * M_PI / 180, r = 18;
    Color c = test::pixelAt(GTK_WIDGET(indicator->gobj()), static_cast<int>(20 + r * std::cos(a)),
                            static_cast<int>(20 + r * std::sin(a)));
    // White is as strong in red as the ring is, so the low green is what tells them apart. The
    // margins allow for smoothed edges.
    return c.red() > 0xC0 && c.green() < 0x60;
  }
  // Declared first, so it is set up before the widgets below and outlives them.
  test::ComponentTestInit gtk;
  Gtk::Window window;
  Gtk::Box box{Gtk::ORIENTATION_VERTICAL};
  CircularProgressIndicator* indicator = nullptr;
};

TEST(CircularProgressIndicator, PaintsItsFractionClockwiseFromTheTopElseThreeQuarters) {
  struct Case {
    std::optional<double> fraction;
    std::vector<double> painted, bare;
  };
  // The angles keep clear of the arc's ends: a quarter ends at 90 degrees, so 80 must be painted
  // and 135 bare. Zero is expected to look like no fraction at all, an arc of 270 degrees.
  for (const Case& c :
       {Case{0.25, {10, 45, 80}, {135, 225, 315}}, Case{0.75, {45, 135, 225}, {315}},
        Case{std::nullopt, {45, 135, 225}, {290, 315, 340}}, Case{0.0, {45, 135, 225}, {315}}}) {
    ShownIndicator shown(c.fraction);
    for (double at : c.painted)
      EXPECT_TRUE(shown.paintedAt(at)) << at << " degrees, fraction " << c.fraction.value_or(-1);
    for (double at : c.bare)
      EXPECT_FALSE(shown.paintedAt(at)) << at << " degrees, fraction " << c.fraction.value_or(-1);
    if (!c.fraction) test::writeCheckedPng(GTK_WIDGET(shown.window.gobj()), "circular_progress");
  }
}

TEST(CircularProgressIndicator, TurnsOnceIn1400MillisecondsFromItsFirstFrame) {
  // The order of these three matters: the indicator is built last and destroyed first, so the
  // clock is in place for its whole life.
  test::AnimationsOnClock animations;
  VirtualClock clock;
  ShownIndicator shown(std::nullopt);
  // The turn is counted from the first frame, so that frame has to pass before the starting value
  // is read.
  clock.advance(16);
  const double start = shown.indicator->spin();
  // 352 of 1400 milliseconds is 0.251 of a turn, well within the tolerance around a quarter.
  clock.advance(352);
  EXPECT_NEAR(shown.indicator->spin() - start, 0.25, 0.02);
  // Three quarters from 90 degrees on: the gap is now at the top right.
  WidgetTester::pump();
  EXPECT_FALSE(shown.paintedAt(20));
  EXPECT_TRUE(shown.paintedAt(290));
  // A determinate indicator holds still.
  shown.indicator->setProgressFraction(0.5);
  const double held = shown.indicator->spin();
  // More than a third of a turn if it were still moving, so exact equality is a real check.
  clock.advance(500);
  EXPECT_EQ(shown.indicator->spin(), held);
  // Unmapped it asks for no more frames.
  shown.indicator->setProgressFraction(std::nullopt);
  // No time passes between going indeterminate and hiding, so the spin must still equal the held
  // value. The 700 milliseconds that follow would otherwise add half a turn.
  shown.window.hide();
  WidgetTester::pump();
  clock.advance(700);
  EXPECT_EQ(shown.indicator->spin(), held);
}

TEST(CircularProgressIndicator, StandsStillWhereAnimationsJumpToTheirEnd) {
  VirtualClock clock;
  ShownIndicator shown(std::nullopt);
  // Unlike the test above, this one sets up no AnimationsOnClock. Neither a virtual second nor
  // real frames may move the ring, and no timer may be left waiting.
  clock.advance(1000);
  for (int i = 0; i < 5; ++i)
    test::waitForFrame(20);
  EXPECT_EQ(shown.indicator->spin(), 0);
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

}  // namespace
}  // namespace mensalo

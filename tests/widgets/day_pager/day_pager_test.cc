#include <gdkmm/window.h>
#include <gmock/gmock.h>
#include <gtkmm/button.h>

#include <algorithm>
#include <map>
#include <stdexcept>

#include "src/widgets/widget_frame_waiter.h"
#include "tests/widgets/day_pager/day_pager_fixture.h"

namespace mensalo {
namespace {

using test::WidgetTester;
using ::testing::ElementsAre;
using testing::PagerWindow;
using Ints = std::vector<int>;

enum class Input { dragLeft, dragRight, wheelRight, wheelLeft, keyRight, keyLeft, pageDown };

void give(PagerWindow& w, Input input) {
  GtkWidget* pager = w.widget();
  const double y = 200, start = w.pager->viewportExtent() / 2;
  // The first 10 px decide that the drag is sideways; the rest moves the row by 0.7 of a page.
  const double distance = 10 + 0.7 * w.pageWidth();
  switch (input) {
    case Input::dragLeft:
    case Input::dragRight: {
      const double sign = input == Input::dragLeft ? -1 : 1;
      test::pressAt(pager, start, y);
      test::motionAt(pager, start + sign * 10, y);
      test::motionAt(pager, start + sign * distance, y);
      test::releaseAt(pager, start + sign * distance, y);
      break;
    }
    case Input::wheelRight:
      test::scrollOn(pager, GDK_SCROLL_RIGHT);
      break;
    case Input::wheelLeft:
      test::scrollOn(pager, GDK_SCROLL_LEFT);
      break;
    case Input::keyRight:
      WidgetTester::pressKey(w.window.gobj(), GDK_KEY_Right);
      break;
    case Input::keyLeft:
      WidgetTester::pressKey(w.window.gobj(), GDK_KEY_Left);
      break;
    case Input::pageDown:
      WidgetTester::pressKey(w.window.gobj(), GDK_KEY_Page_Down);
      break;
  }
  w.advance(DayPager::kTurnMs + 100);
}

class DayPagerInput : public ::testing::TestWithParam<int> {};

TEST_P(DayPagerInput, TurnsByDragWheelAndKeys) {
  const int n = GetParam();
  PagerWindow w;
  w.open(n, 30);
  w.pager->grab_focus();
  WidgetTester::pump();
  struct Step {
    Input input;
    int page;
  } steps[] = {{Input::dragLeft, 1},     {Input::wheelRight, 2},  {Input::keyRight, 3},
               {Input::pageDown, 3 + n}, {Input::keyLeft, 2 + n}, {Input::wheelLeft, 1 + n},
               {Input::dragRight, n}};
  Ints expected;
  for (const Step& s : steps) {
    give(w, s.input);
    expected.push_back(s.page);
    ASSERT_TRUE(w.pager->page().has_value());
    EXPECT_DOUBLE_EQ(*w.pager->page(), s.page) << static_cast<int>(s.input) << " at " << n;
    EXPECT_FALSE(w.pager->isScrolling());
  }
  EXPECT_EQ(w.settled, expected);
  EXPECT_EQ(w.dragStarts, 2);
  // The days on screen are the n from the page on, each a 1 / n share of the width.
  Ints visible;
  for (int i = n; i < 2 * n; ++i)
    visible.push_back(i);
  EXPECT_EQ(w.pager->visiblePages(), visible);
  w.nextFrame();
  Gtk::Widget* first = w.pager->builtPage(n);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->get_allocation().get_x(), 0);
  EXPECT_NEAR(first->get_allocation().get_width(), 1000.0 / n, 1);
  test::writeCheckedPng(GTK_WIDGET(w.window.gobj()),
                        "day_pager_" + std::to_string(n) + "_per_page");
}

INSTANTIATE_TEST_SUITE_P(DaysPerPage, DayPagerInput, ::testing::Values(1, 3, 5));

TEST(DayPager, TheEndsStopTheRowAndAVerticalDragIsLeftToTheDay) {
  PagerWindow w;
  w.open(3, 6);
  w.pager->grab_focus();
  give(w, Input::keyLeft);
  give(w, Input::dragRight);
  EXPECT_DOUBLE_EQ(*w.pager->page(), 0);
  // Six days, three per page: page 3 shows the last three days and is the last page.
  for (int i = 0; i < 5; ++i)
    give(w, Input::keyRight);
  EXPECT_DOUBLE_EQ(*w.pager->page(), 3);
  EXPECT_EQ(w.settled, Ints({1, 2, 3}));
  const int before = w.dragStarts;
  GtkWidget* pager = w.widget();
  test::pressAt(pager, 300, 100);
  test::motionAt(pager, 302, 140);
  test::motionAt(pager, 250, 300);
  test::releaseAt(pager, 250, 300);
  w.advance(400);
  EXPECT_DOUBLE_EQ(*w.pager->page(), 3);
  EXPECT_EQ(w.dragStarts, before);
}

TEST(DayPager, BuildsTheVisibleDaysAtOnceTheirNeighboursLaterAndDropsFarOnes) {
  PagerWindow w;
  w.open(3, 60);
  // Visible 0..2, and when idle the neighbours within one screen.
  for (int i = 0; i <= 5; ++i)
    EXPECT_NE(w.pager->builtPage(i), nullptr) << i;
  EXPECT_EQ(w.pager->builtPage(12), nullptr);

  w.pager->jumpToPage(30);
  // Without a turn of the loop: the visible days are there already.
  for (int i = 30; i <= 32; ++i)
    EXPECT_NE(w.pager->builtPage(i), nullptr) << i;
  WidgetTester::pump();
  for (int i : w.pager->builtPages())
    EXPECT_TRUE(i >= 30 - 6 && i <= 32 + 6) << "page " << i << " is far from the view";
  for (int i = 27; i <= 35; ++i)
    EXPECT_NE(w.pager->builtPage(i), nullptr) << i;
  // Each day was built once on the way.
  Ints sorted = w.builds;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

TEST(DayPager, TheNeighboursAreLaidOutAndDrawnBetweenFramesOnceBeforeATurnShowsThem) {
  PagerWindow w;
  std::map<int, int> draws;
  w.column = [&draws](int i) {
    DayScrollView* view = testing::dayColumn(i, 300);
    view->signal_draw().connect(
        [&draws, i](const Cairo::RefPtr<Cairo::Context>&) {
          ++draws[i];
          return false;
        },
        false);
    return view;
  };
  w.open(3, 60);
  w.nextFrame();
  WidgetTester::pump();
  // The next screen stands off screen, laid out at its place and drawn once.
  for (int i = 3; i <= 5; ++i) {
    Gtk::Widget* page = w.pager->builtPage(i);
    ASSERT_NE(page, nullptr) << i;
    EXPECT_NEAR(page->get_allocated_width(), w.pageWidth(), 1) << i;
    EXPECT_NEAR(test::boundsIn(page->gobj(), w.widget()).x, i * w.pageWidth(), 1) << i;
    EXPECT_GE(draws[i], 1) << i;
  }
  // Once: frames and idle time draw nothing more that is off screen (day 3 stands at the edge,
  // where GTK draws the sliver of its clip that is in view).
  auto unchangedByFrames = [&](std::vector<int> days) {
    const std::map<int, int> before = draws;
    w.nextFrame();
    WidgetTester::pump();
    w.nextFrame();
    for (int i : days)
      EXPECT_EQ(draws[i], before.count(i) ? before.at(i) : 0) << "day " << i;
  };
  unchangedByFrames({4, 5});
  // A turn shows them where they stand; the screen beyond is prepared in turn, and the days
  // that left, drawn while on screen, are not drawn again.
  w.pager->turnBy(3);
  w.advance(DayPager::kTurnMs + 100);
  w.nextFrame();
  WidgetTester::pump();
  for (int i = 3; i <= 5; ++i)
    EXPECT_NEAR(test::boundsIn(w.pager->builtPage(i)->gobj(), w.widget()).x,
                (i - 3) * w.pageWidth(), 1)
        << i;
  for (int i = 6; i <= 8; ++i)
    EXPECT_GE(draws[i], 1) << i;
  unchangedByFrames({0, 1, 7, 8});
}

TEST(DayPager, DaysPutInFrontKeepTheDaysOnScreenWithoutASettledPage) {
  PagerWindow w;
  w.open(3, 10);
  w.pager->jumpToPage(2);
  WidgetTester::pump();
  Gtk::Widget* shown = w.pager->builtPage(2);
  w.settled.clear();
  w.pager->setPageCount(15, 5);
  WidgetTester::pump();
  EXPECT_DOUBLE_EQ(*w.pager->page(), 7);
  EXPECT_EQ(w.pager->builtPage(7), shown);
  EXPECT_EQ(w.settled, Ints{});
  // Days dropped at the end pull a position beyond them back onto the last page.
  w.pager->jumpToPage(12);
  w.pager->setPageCount(9);
  EXPECT_DOUBLE_EQ(*w.pager->page(), 6);
  EXPECT_EQ(w.pager->builtPage(10), nullptr);
}

TEST(DayPager, AnAnimationEndsForItsWaiterWhenAJumpCutsItShort) {
  PagerWindow w;
  w.open(1, 10);
  auto move = w.pager->animateToPage(6, 250, ui::Curve::decelerate);
  w.advance(100);
  EXPECT_TRUE(w.pager->isScrolling());
  const double midway = *w.pager->page();
  EXPECT_GT(midway, 0);
  EXPECT_LT(midway, 6);
  EXPECT_FALSE(move.isReady());
  w.pager->jumpToPage(2);
  EXPECT_TRUE(move.isReady());
  EXPECT_FALSE(w.pager->isScrolling());
  EXPECT_DOUBLE_EQ(*w.pager->page(), 2);
  EXPECT_EQ(w.settled, Ints{2});

  auto full = w.pager->animateToPage(99, 250, ui::Curve::decelerate);
  w.advance(400);
  EXPECT_TRUE(full.isReady());
  EXPECT_DOUBLE_EQ(*w.pager->page(), 9) << "clamped to the last page";
}

TEST(DayPager, APagerNotOnScreenHasNoClientAndRefusesToMove) {
  test::initComponentTests();
  DayPager pager;
  pager.setPageCount(5);
  EXPECT_FALSE(pager.hasClient());
  EXPECT_FALSE(pager.page().has_value());
  EXPECT_THROW(pager.jumpToPage(2), std::logic_error);
  auto move = pager.animateToPage(2, 250, ui::Curve::decelerate);
  ASSERT_TRUE(move.isReady());
  EXPECT_TRUE(move.hasError());
}

TEST(DayPager, TabReachesTheRowThenTheControlsOfTheDaysOnScreen) {
  PagerWindow w;
  w.column = [](int i) {
    auto* button = Gtk::make_managed<Gtk::Button>("Order " + std::to_string(i));
    button->set_name("order_" + std::to_string(i));
    return button;
  };
  w.open(2, 6);
  // The window as the one the user works in: focus moves only in an active window.
  GdkEvent* focusIn = gdk_event_new(GDK_FOCUS_CHANGE);
  focusIn->focus_change.window = GDK_WINDOW(g_object_ref(w.window.get_window()->gobj()));
  focusIn->focus_change.send_event = TRUE;
  focusIn->focus_change.in = TRUE;
  gdk_event_set_device(
      focusIn, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_main_do_event(focusIn);
  gdk_event_free(focusIn);
  WidgetTester::pump();
  ASSERT_TRUE(w.window.is_active());
  w.pager->setAccessibleName("Days");
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(w.widget())), "Days");
  // The row is the window's first stop; Tab then goes through the days on screen and around.
  std::vector<std::string> order = {w.window.get_focus() ? w.window.get_focus()->get_name() : ""};
  for (int i = 0; i < 3; ++i) {
    WidgetTester::pressKey(w.window.gobj(), GDK_KEY_Tab);
    Gtk::Widget* focus = w.window.get_focus();
    order.push_back(focus != nullptr ? focus->get_name() : "");
  }
  EXPECT_THAT(order, ElementsAre("day_pager", "order_0", "order_1", "day_pager"));
  // A turn that takes the focused day off screen leaves the focus on the row.
  WidgetTester::pressKey(w.window.gobj(), GDK_KEY_Tab);
  ASSERT_EQ(w.window.get_focus()->get_name(), "order_0");
  w.pager->jumpToPage(4);
  EXPECT_EQ(w.window.get_focus(), w.pager);
}

TEST(WidgetFrameWaiter, AWaitForTheNextFrameAsksForNoneAndAFrameEndDoes) {
  PagerWindow w;
  w.open(1, 3);
  WidgetFrameWaiter frames(*w.pager);
  int ran = 0;
  frames.afterNextFrame([&]() { ++ran; });
  WidgetTester::pump();
  WidgetTester::pump();
  EXPECT_EQ(ran, 0) << "nothing on screen changed, so no frame was painted";
  EXPECT_EQ(frames.waiting(), 1u);
  w.nextFrame();
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(frames.waiting(), 0u);

  auto end = frames.endOfFrame();
  EXPECT_FALSE(end.isReady());
  w.nextFrame();
  EXPECT_TRUE(end.isReady());
  // A widget that was never put on screen paints no frame: the wait ends at once.
  DayPager offScreen;
  WidgetFrameWaiter offScreenFrames(offScreen);
  EXPECT_TRUE(offScreenFrames.endOfFrame().isReady());
}

}  // namespace
}  // namespace mensalo

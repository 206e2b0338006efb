#include <gmock/gmock.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/bin.h>

#include <memory>

#include "src/widgets/linked_day_scroll.h"
#include "src/widgets/linked_day_scrollbar.h"
#include "src/widgets/pinned_scrollbar_overlay.h"
#include "src/widgets/widget_frame_waiter.h"
#include "tests/widgets/day_pager/day_pager_fixture.h"

namespace mensalo {
namespace {

using test::WidgetTester;
using testing::dayColumn;
using testing::PagerWindow;

// Three days side by side in a 400 px high pager whose columns scroll 1000, 200 and 0 px (the
// third fits), then more days of 900 px content.
struct LinkedDays : PagerWindow {
  WidgetFrameWaiter frames{window};
  LinkedDayScroll linked{frames, []() { return true; }};
  std::vector<std::string> keys;
  std::vector<int> heights;

  explicit LinkedDays(int count = 3) {
    for (int i = 0; i < count; ++i) {
      keys.push_back(LinkedDayScroll::dayKey("2026-03-" + std::to_string(10 + i), i));
      heights.push_back(i == 0 ? 1400 : i == 1 ? 600 : i == 2 ? 300 : 900);
    }
    column = [this](int i) {
      auto* view = dayColumn(i, heights[static_cast<std::size_t>(i)]);
      linked.attach(keys[static_cast<std::size_t>(i)], *view);
      return view;
    };
    open(3, count, 900, 400);
    nextFrame();
  }
  Glib::RefPtr<Gtk::Adjustment> day(int i) {
    return linked.getLinkedScrollController(keys[static_cast<std::size_t>(i)]);
  }
  double at(int i) { return day(i)->get_value(); }
};

TEST(LinkedDayScroll, ScrollingOneDayMovesTheOthersToTheSameFractionOfTheirOwnLength) {
  LinkedDays d;
  ASSERT_DOUBLE_EQ(d.day(0)->get_upper() - d.day(0)->get_page_size(), 1000);
  ASSERT_DOUBLE_EQ(d.day(1)->get_upper() - d.day(1)->get_page_size(), 200);
  EXPECT_DOUBLE_EQ(d.linked.linkedMaxScrollExtentSeen, 1000);
  int firstDayMoves = 0;
  d.day(0)->signal_value_changed().connect([&]() { ++firstDayMoves; });

  d.day(0)->set_value(500);
  EXPECT_DOUBLE_EQ(d.at(1), 100);
  EXPECT_DOUBLE_EQ(d.at(2), 0) << "a day that fits stays at its top";
  EXPECT_DOUBLE_EQ(d.linked.linkedScrollFraction(), 0.5);
  EXPECT_EQ(firstDayMoves, 1) << "the days it moved did not move it back";
  EXPECT_FALSE(d.linked.isSyncingLinkedScroll);

  // Any day leads: the second at its end puts the first at its end.
  d.day(1)->set_value(200);
  EXPECT_DOUBLE_EQ(d.at(0), 1000);
  EXPECT_DOUBLE_EQ(d.linked.linkedScrollFraction(), 1.0);
  test::writeCheckedPng(GTK_WIDGET(d.window.gobj()), "linked_day_scroll_at_end");
}

TEST(LinkedDayScroll, TheScrollbarSetsTheFractionForEveryDayAndSkipsMovesUnderHalfAPixel) {
  LinkedDays d;
  d.linked.signalEpochChanged().connect([&](int) {
    d.pager->setEndPadding(
        d.linked.hasAnyLinkedScrollableContent() ? LinkedDayScrollbar::kPagerEndPadding : 0);
  });
  auto* bar = Gtk::make_managed<LinkedDayScrollbar>(
      d.linked, [&]() { return d.linked.scrollbarController(d.keys, 2); });
  // The third day cannot scroll: the scrollbar follows the day that scrolls furthest.
  ASSERT_NE(bar->scrollbar(), nullptr);
  bar->show();
  Gtk::Window holder;
  holder.add(*bar);
  holder.show_all();
  WidgetTester::resize(holder.gobj(), LinkedDayScrollbar::kWidth, 400);

  PinnedScrollbarGeometry g = bar->scrollbar()->geometry();
  ASSERT_TRUE(g.visible);
  bar->scrollbar()->updateFromTrackLocalDy(0.3 * g.travel + g.thumbHeight / 2);
  EXPECT_NEAR(d.linked.linkedScrollFraction(), 0.3, 1e-9);
  EXPECT_DOUBLE_EQ(d.at(0), 300);
  EXPECT_DOUBLE_EQ(d.at(1), 60);
  EXPECT_DOUBLE_EQ(d.at(2), 0);
  EXPECT_NEAR(bar->scrollbar()->geometry().fraction, 0.3, 1e-9);

  // 0.3002 of 1000 px is 0.2 px away: nothing moves.
  int moves = 0;
  d.day(0)->signal_value_changed().connect([&]() { ++moves; });
  d.linked.applyLinkedFraction(0.3002);
  EXPECT_EQ(moves, 0);
  // Out of range and not a number.
  d.linked.applyLinkedFraction(7);
  EXPECT_DOUBLE_EQ(d.at(0), 1000);
  d.linked.applyLinkedFraction(std::numeric_limits<double>::quiet_NaN());
  EXPECT_DOUBLE_EQ(d.at(0), 1000);
  EXPECT_DOUBLE_EQ(d.linked.linkedScrollFraction(), 1.0);
}

TEST(LinkedDayScroll, NoDayCanScrollNoScrollbarIsShown) {
  PagerWindow w;
  WidgetFrameWaiter frames(w.window);
  LinkedDayScroll linked(frames, []() { return true; });
  w.column = [&](int i) {
    auto* view = dayColumn(i, 200);
    linked.attach(LinkedDayScroll::dayKey(std::nullopt, i), *view);
    return view;
  };
  w.open(3, 3, 900, 400);
  w.nextFrame();
  EXPECT_EQ(LinkedDayScroll::dayKey(std::nullopt, 2), "index#2");
  EXPECT_FALSE(linked.hasAnyLinkedScrollableContent());
  EXPECT_FALSE(linked.findReferenceScrollController());
  LinkedDayScrollbar bar(linked, [&]() { return linked.findReferenceScrollController(); });
  EXPECT_EQ(bar.scrollbar(), nullptr);

  // A day whose content grows (a group unfolded) can scroll: the scrollbar comes up for it.
  auto* view = dynamic_cast<DayScrollView*>(w.pager->builtPage(1));
  ASSERT_NE(view, nullptr);
  view->get_child()->set_size_request(-1, 900);
  w.nextFrame();
  EXPECT_TRUE(linked.hasAnyLinkedScrollableContent());
  ASSERT_NE(bar.scrollbar(), nullptr);
  EXPECT_EQ(linked.findReferenceScrollController(),
            linked.getLinkedScrollController(LinkedDayScroll::dayKey(std::nullopt, 1)));
}

TEST(LinkedDayScroll, AStateOutlivesItsColumnAndIsReleasedOnceItsDayIsNoLongerLoaded) {
  LinkedDays d(24);
  d.day(0)->set_value(500);
  ASSERT_DOUBLE_EQ(d.linked.linkedScrollFraction(), 0.5);
  Gtk::Widget* firstColumn = d.pager->builtPage(0);
  ASSERT_NE(firstColumn, nullptr);

  // Far away the first days' columns are dropped; their states stay while the days are loaded.
  d.pager->jumpToPage(18);
  d.nextFrame();
  EXPECT_EQ(d.pager->builtPage(0), nullptr);
  d.linked.scheduleDisposeUnusedLinkedControllers(d.keys);
  d.nextFrame();
  const std::vector<std::string> kept = d.linked.keys();
  EXPECT_EQ(std::count(kept.begin(), kept.end(), d.keys[0]), 1);
  // A day that comes into view opens at the shared fraction.
  EXPECT_DOUBLE_EQ(d.at(18), 250);

  // The first week is unloaded: its detached states go, the ones on screen stay.
  std::vector<std::string> loaded(d.keys.begin() + 5, d.keys.end());
  loaded.erase(std::find(loaded.begin(), loaded.end(), d.keys[19]));
  const int epoch = d.linked.linkedScrollEpoch();
  d.linked.scheduleDisposeUnusedLinkedControllers(loaded);
  EXPECT_EQ(d.linked.keys(), kept) << "released only after the frame";
  d.nextFrame();
  std::vector<std::string> left = d.linked.keys();
  EXPECT_EQ(std::count(left.begin(), left.end(), d.keys[0]), 0);
  EXPECT_EQ(std::count(left.begin(), left.end(), d.keys[4]), 0);
  EXPECT_EQ(std::count(left.begin(), left.end(), d.keys[19]), 1) << "its column still uses it";
  EXPECT_GT(d.linked.linkedScrollEpoch(), epoch);
  // The largest extent is recounted without the first day (1000 px): the rest scroll 500.
  EXPECT_DOUBLE_EQ(d.linked.linkedMaxScrollExtentSeen, 500);
}

}  // namespace
}  // namespace mensalo

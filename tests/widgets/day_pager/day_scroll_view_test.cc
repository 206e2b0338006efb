#include "src/widgets/day_scroll_view.h"

#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/button.h>

#include <cmath>
#include <functional>

#include "tests/widgets/day_pager/day_pager_fixture.h"

namespace mensalo {
namespace {

using test::WidgetTester;
using testing::PagerWindow;

// Three days a page, each 1200 px of content in a 400 px high row; the middle day of the first
// page has a button to hold the keyboard focus.
struct Days : PagerWindow {
  Gtk::Button* button = nullptr;
  Days() {
    column = [this](int i) {
      DayScrollView* view = testing::dayColumn(i, 1200);
      if (i == 1) {
        button = Gtk::make_managed<Gtk::Button>("Order");
        dynamic_cast<Gtk::Box*>(view->get_child())->pack_start(*button, false, false);
      }
      return view;
    };
    open(3, 9, 900, 400);
    nextFrame();
  }
  DayScrollView& day(int i) const { return *dynamic_cast<DayScrollView*>(pager->builtPage(i)); }
  double offset(int i) const { return day(i).get_vadjustment()->get_value(); }
  double bottom(int i) const {
    auto a = day(i).get_vadjustment();
    return a->get_upper() - a->get_page_size();
  }
};

TEST(DayScrollView, StaysAsHighAsTheRowWhateverItsContent) {
  Days d;
  EXPECT_EQ(d.day(1).get_allocated_height(), 400);
  EXPECT_NEAR(d.bottom(1), 800, 1);
}

struct WheelCase {
  const char* name;
  std::function<void(GtkWidget*)> turn;
  double steps;    // of the day's wheel step, down
  bool turnsPage;  // the pager moved on instead
};

// Vertical wheel turns and touchpad strokes scroll the day under the pointer; sideways ones turn
// the pager and leave the day where it is.
TEST(DayScrollView, TheWheelScrollsTheDayAndSidewaysTurnsThePages) {
  const WheelCase cases[] = {
      {"a notch down", [](GtkWidget* w) { test::scrollOn(w, GDK_SCROLL_DOWN); }, 1, false},
      {"a notch up at the top", [](GtkWidget* w) { test::scrollOn(w, GDK_SCROLL_UP); }, 0, false},
      {"a touchpad stroke down", [](GtkWidget* w) { test::smoothScrollOn(w, 0.1, 2.5); }, 2.5,
       false},
      {"a touchpad stroke sideways", [](GtkWidget* w) { test::smoothScrollOn(w, 1.5, 0.2); }, 0,
       true},
      {"a notch right", [](GtkWidget* w) { test::scrollOn(w, GDK_SCROLL_RIGHT); }, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Days d;
    const double step = d.day(1).wheelStep();
    EXPECT_NEAR(step, std::pow(400.0, 2.0 / 3.0), 0.5);
    c.turn(GTK_WIDGET(d.day(1).gobj()));
    d.advance(DayPager::kTurnMs + 100);
    EXPECT_NEAR(d.pager->pixels(), c.turnsPage ? d.pageWidth() : 0, 1);
    EXPECT_NEAR(d.offset(1), c.steps * step, 0.5);
  }
}

struct TouchCase {
  const char* name;
  double dx, dy;
  double offset;  // of the day afterwards, from 100
  bool turnsPage;
  int clicks;
};

// A finger put down on a day's control: drawn up it scrolls the day with it, drawn sideways it
// turns the pages, and either way the control it came down on (which moved along under it) is
// not pressed; lifted where it came down it is a tap on the control.
TEST(DayScrollView, AFingerScrollsTheDayTurnsThePagesOrTapsTheControl) {
  const TouchCase cases[] = {
      {"drawn up", 3, -150, 250, false, 0},
      {"drawn sideways", -200, 4, 100, true, 0},
      {"lifted where it came down", 0, 0, 100, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Days d;
    d.day(1).get_vadjustment()->set_value(100);
    int clicks = 0;
    d.button->signal_clicked().connect([&clicks] { ++clicks; });
    // Slowly: a flick would glide on.
    test::touchDragOn(GTK_WIDGET(d.button->gobj()), c.dx, c.dy, 1500);
    d.advance(DayScrollView::kGlideMs + 100);
    EXPECT_NEAR(d.offset(1), c.offset, 0.5);
    EXPECT_NEAR(d.pager->pixels(), c.turnsPage ? d.pageWidth() : 0, 1);
    EXPECT_EQ(clicks, c.clicks);
  }
}

// A flick glides on in its direction and comes to rest; a finger put down holds a gliding day.
TEST(DayScrollView, AFlickGlidesOnUntilAFingerHoldsIt) {
  Days d;
  d.day(1).get_vadjustment()->set_value(100);
  GtkWidget* day = GTK_WIDGET(d.day(1).gobj());
  test::touchDragOn(day, 0, -150, 96);
  EXPECT_NEAR(d.offset(1), 250, 0.5);
  d.advance(DayScrollView::kGlideMs + 100);
  const double rest = d.offset(1);
  // Starting at the finger's speed (about 1500 px/s) the glide goes on for some hundred pixels.
  EXPECT_GT(rest, 450);
  EXPECT_LE(rest, d.bottom(1));
  d.advance(500);
  EXPECT_DOUBLE_EQ(d.offset(1), rest);

  test::touchDragOn(day, 0, 150, 96);
  d.advance(100);
  const double held = d.offset(1);
  EXPECT_LT(held, rest - 150);
  test::touchDragOn(day, 0, 0);
  d.advance(DayScrollView::kGlideMs + 100);
  EXPECT_DOUBLE_EQ(d.offset(1), held);
}

TEST(DayScrollView, AWheelTurnStopsAtTheEnd) {
  Days d;
  d.day(1).get_vadjustment()->set_value(790);
  test::scrollOn(GTK_WIDGET(d.day(1).gobj()), GDK_SCROLL_DOWN);
  EXPECT_NEAR(d.offset(1), 800, 0.5);
}

struct KeyCase {
  const char* name;
  guint key;
  guint modifiers;
  double from;
  std::function<double(const Days&)> to;
};

// With the focus inside a day, the paging keys scroll that day as a scrolled window's do.
TEST(DayScrollView, PagingKeysInsideADayScrollIt) {
  const KeyCase cases[] = {
      {"Page Down", GDK_KEY_Page_Down, 0, 0,
       [](const Days& d) { return d.day(1).get_vadjustment()->get_page_increment(); }},
      {"Page Up", GDK_KEY_Page_Up, 0, 500,
       [](const Days& d) { return 500 - d.day(1).get_vadjustment()->get_page_increment(); }},
      {"End", GDK_KEY_End, 0, 0, [](const Days& d) { return d.bottom(1); }},
      {"Home", GDK_KEY_Home, 0, 500, [](const Days&) { return 0.0; }},
      {"Ctrl+Down", GDK_KEY_Down, GDK_CONTROL_MASK, 0,
       [](const Days& d) { return d.day(1).get_vadjustment()->get_step_increment(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Days d;
    ASSERT_NE(d.button, nullptr);
    d.button->grab_focus();
    d.day(1).get_vadjustment()->set_value(c.from);
    WidgetTester::pressKey(d.window.gobj(), c.key, c.modifiers);
    EXPECT_NEAR(d.offset(1), c.to(d), 0.5);
    EXPECT_GT(c.to(d), -1);
    // The row stays where it was.
    EXPECT_NEAR(d.pager->pixels(), 0, 0.5);
  }
}

}  // namespace
}  // namespace mensalo

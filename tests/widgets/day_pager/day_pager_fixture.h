#pragma once

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "mensalo/async/virtual_clock.h"
#include "src/widgets/day_pager.h"
#include "src/widgets/day_scroll_view.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo::testing {

// A day column as the calendar builds one: a vertical scroll view holding a title and rows, in
// all contentHeight high.
inline DayScrollView* dayColumn(int index, int contentHeight) {
  auto* view = Gtk::make_managed<DayScrollView>();
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  box->property_margin() = 8;
  box->set_size_request(-1, std::max(contentHeight - 16, 1));
  auto* title = Gtk::make_managed<Gtk::Label>("Day " + std::to_string(index));
  title->set_name("day_title");
  box->pack_start(*title, false, false);
  for (int row = 0; row < 4; ++row) {
    auto* dish = Gtk::make_managed<Gtk::Label>("Dish " + std::to_string(row + 1));
    dish->set_xalign(0);
    box->pack_start(*dish, false, false);
  }
  view->add(*box);
  return view;
}

// Paints one frame of the widget's window and returns once it is painted: what waited for the
// frame has run then (bounded, it waits on the frame clock and not on time).
inline void paintFrame(Gtk::Widget& widget) {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(widget.gobj());
  if (clock == nullptr) return;
  bool painted = false;
  const gulong handler = g_signal_connect_swapped(
      clock, "after-paint", G_CALLBACK(+[](bool* flag) { *flag = true; }), &painted);
  gtk_widget_queue_draw(widget.gobj());
  for (int i = 0; i < 1000 && !painted; ++i)
    g_main_context_iteration(nullptr, TRUE);
  g_signal_handler_disconnect(clock, handler);
  test::WidgetTester::pump();
}

// A day pager filling a window of the given size, its animations on a virtual clock.
struct PagerWindow : test::ComponentTestInit {
  VirtualClock clock;
  test::AnimationsOnClock animations;
  Gtk::Window window;
  DayPager* pager = nullptr;
  std::vector<int> settled;
  std::vector<int> builds;
  int dragStarts = 0;
  // Builds page i; by default a day column 300 high.
  std::function<Gtk::Widget*(int)> column = [](int i) { return dayColumn(i, 300); };

  void open(int perPage, int count, int width = 1000, int height = 400, int startPage = 0) {
    pager = Gtk::make_managed<DayPager>();
    pager->setPageBuilder([this](int i) {
      builds.push_back(i);
      return column(i);
    });
    pager->setPageCount(count);
    pager->setDaysPerPage(perPage, startPage);
    pager->signalPageSettled().connect([this](int p) { settled.push_back(p); });
    pager->signalDragStarted().connect([this]() { ++dragStarts; });
    window.add(*pager);
    window.show_all();
    test::WidgetTester::resize(window.gobj(), width, height);
    settle();
  }
  GtkWidget* widget() const { return GTK_WIDGET(pager->gobj()); }
  void settle() { test::settleWith(clock, widget()); }
  // Paints a frame: the layout follows the last move, and what waited for the frame runs.
  void nextFrame() { paintFrame(window); }
  // Lets the animations of the next ms run frame by frame.
  void advance(std::int64_t ms) { test::WidgetTester::pump(clock, ms, 16); }
  double pageWidth() const { return pager->viewportExtent() * pager->viewportFraction(); }
};

}  // namespace mensalo::testing

// Time of a page turn of the day pager with five realistic day columns per page, side by side
// with a plain Gtk::Stack switching between two pre-built pages of the same widgets, and the
// slowest frame of each. The turns go a screen on through the days and back (a jump between the
// ends, which builds its days, is printed apart). Runs under the current DISPLAY:
//   bench_calendar_paging [--turns N]
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/frame.h>
#include <gtkmm/label.h>
#include <gtkmm/main.h>
#include <gtkmm/stack.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "src/widgets/day_pager.h"
#include "src/widgets/day_scroll_view.h"

namespace {

using mensalo::DayPager;

constexpr int kDaysPerPage = 5;
constexpr int kDays = 60;

// A day as the calendar shows it: a scroll view of three meal groups of three dish cards, whose
// scrollbar is the row's linked one (so the view shows none of its own).
Gtk::Widget* dayColumn(int day) {
  auto* view = Gtk::make_managed<mensalo::DayScrollView>();
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  column->property_margin() = 6;
  column->pack_start(*Gtk::make_managed<Gtk::Label>("Day " + std::to_string(day + 1)), false,
                     false);
  for (int group = 0; group < 3; ++group) {
    column->pack_start(*Gtk::make_managed<Gtk::Label>("Meal group " + std::to_string(group + 1)),
                       false, false);
    for (int dish = 0; dish < 3; ++dish) {
      auto* card = Gtk::make_managed<Gtk::Frame>();
      auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
      box->property_margin() = 6;
      auto* name = Gtk::make_managed<Gtk::Label>("Dish " + std::to_string(dish + 1));
      name->set_xalign(0);
      auto* text = Gtk::make_managed<Gtk::Label>(
          "Potatoes with seasonal vegetables, herb dip and a small salad of the day");
      text->set_line_wrap(true);
      text->set_xalign(0);
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
      row->pack_start(*Gtk::make_managed<Gtk::Label>("3,50 €"), false, false);
      row->pack_end(*Gtk::make_managed<Gtk::Button>("Order"), false, false);
      box->pack_start(*name, false, false);
      box->pack_start(*text, false, false);
      box->pack_start(*row, false, false);
      card->add(*box);
      column->pack_start(*card, false, false);
    }
  }
  view->add(*column);
  return view;
}

Gtk::Widget* page(int first) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  row->set_homogeneous(true);
  for (int i = 0; i < kDaysPerPage; ++i)
    row->pack_start(*dayColumn(first + i), true, true);
  return row;
}

// Frame work on one window's frame clock: before-paint to after-paint of each frame, split into
// the clock's phases (the animations' update, layout, paint).
struct Phases {
  double total = 0, update = 0, layout = 0, paint = 0;  // µs
};

void printFrame(const char* what, const Phases& f) {
  // The rest of a frame is the window's picture going to the display.
  std::printf("%-26s %14s %13.0f µs  (update %.0f, layout %.0f, paint %.0f, rest %.0f)\n", what, "",
              f.total, f.update, f.layout, f.paint, f.total - f.update - f.layout - f.paint);
}

struct FrameTimes {
  GdkFrameClock* clock = nullptr;
  gint64 started = 0, updated = 0, laidOut = 0, paintedAt = 0;
  std::vector<Phases> frames;
  bool painted = false;

  static void mark(GdkFrameClock*, gint64* at) { *at = g_get_monotonic_time(); }
  void follow(Gtk::Window& window) {
    clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()));
    g_signal_connect(clock, "before-paint", G_CALLBACK(+[](GdkFrameClock*, FrameTimes* t) {
                       t->started = g_get_monotonic_time();
                       t->updated = t->laidOut = t->paintedAt = 0;
                     }),
                     this);
    // After GTK's own handlers: each marks the end of its phase.
    g_signal_connect_after(clock, "update", G_CALLBACK(mark), &updated);
    g_signal_connect_after(clock, "layout", G_CALLBACK(mark), &laidOut);
    g_signal_connect_after(clock, "paint", G_CALLBACK(mark), &paintedAt);
    g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, FrameTimes* t) {
                       if (t->started != 0) t->frames.push_back(t->phases());
                       t->started = 0;
                       t->painted = true;
                     }),
                     this);
  }
  Phases phases() const {
    const gint64 end = g_get_monotonic_time();
    const gint64 u = updated != 0 ? updated : started;
    const gint64 l = laidOut != 0 ? laidOut : u;
    const gint64 p = paintedAt != 0 ? paintedAt : l;
    return {static_cast<double>(end - started), static_cast<double>(u - started),
            static_cast<double>(l - u), static_cast<double>(p - l)};
  }
  // Runs the loop until a frame has been painted; the time from the call before it to the end
  // of that frame's work, minus the wait for the frame's slot, is the turn's cost.
  Phases paintOne(Gtk::Window& window) {
    painted = false;
    frames.clear();
    gtk_widget_queue_draw(GTK_WIDGET(window.gobj()));
    while (!painted)
      g_main_context_iteration(nullptr, TRUE);
    return frames.empty() ? Phases{} : frames.back();
  }
};

void runIdle() {
  while (g_main_context_pending(nullptr))
    g_main_context_iteration(nullptr, FALSE);
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void keepSlowest(Phases& slowest, const Phases& frame) {
  if (frame.total > slowest.total) slowest = frame;
}

struct Result {
  double turnMedianUs = 0;
  Phases slowest;
  // Of the pager: the slowest frame of a jump and of an animated turn.
  Phases slowestJump;
  Phases slowestAnimation;
  double animationFrameMedianUs = 0;
  double farJumpMedianUs = 0;
};

Gtk::Window* openWindow(Gtk::Widget& content) {
  auto* window = new Gtk::Window();
  window->set_default_size(1600, 900);
  window->add(content);
  window->show_all();
  return window;
}

Result measurePager(int turns) {
  auto* pager = Gtk::make_managed<DayPager>();
  pager->setPageBuilder([](int i) { return dayColumn(i); });
  pager->setPageCount(kDays);
  pager->setDaysPerPage(kDaysPerPage, 0);
  Gtk::Window* window = openWindow(*pager);
  FrameTimes t;
  t.follow(*window);
  for (int i = 0; i < 5; ++i)
    t.paintOne(*window);
  Result r;
  std::vector<double> costs, animationFrames;
  int target = 0;
  int direction = 1;
  for (int turn = 0; turn < turns; ++turn) {
    // The neighbours are built between turns, as the loop is idle between a user's turns.
    runIdle();
    // A screen on, and back from the end of the days.
    if (target + direction * kDaysPerPage < 0 ||
        target + direction * kDaysPerPage > kDays - kDaysPerPage) {
      direction = -direction;
    }
    target += direction * kDaysPerPage;
    const gint64 start = g_get_monotonic_time();
    pager->jumpToPage(target);
    const double call = static_cast<double>(g_get_monotonic_time() - start);
    const Phases frame = t.paintOne(*window);
    costs.push_back(call + frame.total);
    keepSlowest(r.slowestJump, frame);
    // An animated turn back and forth: every frame of it counts for the slowest.
    runIdle();
    bool done = false;
    pager
        ->animateToPage(target == 0 ? 1 : target - 1, DayPager::kTurnMs,
                        mensalo::ui::Curve::decelerate)
        .then([&done](const auto&) { done = true; });
    t.frames.clear();
    while (!done)
      g_main_context_iteration(nullptr, TRUE);
    for (const Phases& f : t.frames) {
      keepSlowest(r.slowestAnimation, f);
      animationFrames.push_back(f.total);
    }
    pager->jumpToPage(target);
    t.paintOne(*window);
  }
  // Jumps between the first and the last days: no turn, the days shown are built in the call
  // and drawn first in the frame.
  std::vector<double> far;
  for (int i = 0; i < 6; ++i) {
    runIdle();
    const gint64 start = g_get_monotonic_time();
    pager->jumpToPage(i % 2 == 0 ? kDays - kDaysPerPage : 0);
    const double call = static_cast<double>(g_get_monotonic_time() - start);
    far.push_back(call + t.paintOne(*window).total);
  }
  r.farJumpMedianUs = median(far);
  r.turnMedianUs = median(costs);
  r.animationFrameMedianUs = median(animationFrames);
  r.slowest = r.slowestJump.total > r.slowestAnimation.total ? r.slowestJump : r.slowestAnimation;
  delete window;
  return r;
}

Result measureStack(int turns) {
  auto* stack = Gtk::make_managed<Gtk::Stack>();
  stack->set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);
  stack->add(*page(0), "a");
  stack->add(*page(kDaysPerPage), "b");
  Gtk::Window* window = openWindow(*stack);
  FrameTimes t;
  t.follow(*window);
  for (int i = 0; i < 5; ++i)
    t.paintOne(*window);
  Result r;
  std::vector<double> costs;
  for (int turn = 0; turn < turns; ++turn) {
    runIdle();
    const gint64 start = g_get_monotonic_time();
    stack->set_visible_child(turn % 2 == 0 ? "b" : "a");
    const double call = static_cast<double>(g_get_monotonic_time() - start);
    const Phases frame = t.paintOne(*window);
    costs.push_back(call + frame.total);
    keepSlowest(r.slowest, frame);
  }
  r.turnMedianUs = median(costs);
  delete window;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  int turns = 30;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--turns") == 0) turns = std::max(1, std::atoi(argv[i + 1]));
  }
  int gtkArgc = 1;
  Gtk::Main kit(gtkArgc, argv);
  const Result stack = measureStack(turns);
  const Result pager = measurePager(turns);
  const double ratio = stack.turnMedianUs > 0 ? pager.turnMedianUs / stack.turnMedianUs : 0;
  std::printf("%-26s %14s %16s\n", "5 days per page", "turn (median)", "slowest frame");
  std::printf("%-26s %11.0f µs %13.0f µs\n", "Gtk::Stack switch", stack.turnMedianUs,
              stack.slowest.total);
  std::printf("%-26s %11.0f µs %13.0f µs\n", "day pager", pager.turnMedianUs, pager.slowest.total);
  printFrame("  stack's slowest", stack.slowest);
  printFrame("  pager's slowest jump", pager.slowestJump);
  printFrame("  pager's slowest animated", pager.slowestAnimation);
  std::printf("%-26s %14s %13.0f µs\n", "  animated frame (median)", "",
              pager.animationFrameMedianUs);
  std::printf("%-26s %11.0f µs   (no turn, not counted)\n", "  jump to days far away",
              pager.farJumpMedianUs);
  std::printf("turn ratio %.2f (target at most 1.50): %s; slowest frame %s the baseline's\n", ratio,
              ratio <= 1.5 ? "met" : "missed",
              pager.slowest.total <= stack.slowest.total ? "within" : "above");
  return 0;
}

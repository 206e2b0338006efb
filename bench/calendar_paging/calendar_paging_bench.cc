// Time of a page turn of the day pager with five day columns per page, side by side with a plain
// Gtk::Stack switching between two pre-built pages of the same widgets, and the slowest frame of
// each; once with plain columns (labels, frames and buttons as a day is made of) and once with the
// calendar's own (its page builder's day columns of dish cards, over sixty days of the service).
// The turns go a screen on through the days and back; jumps between the ends build their days in
// the call and draw them in the next frame. Runs under the current DISPLAY:
//   bench_calendar_paging [--turns N] [--columns plain|calendar|both]
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/frame.h>
#include <gtkmm/label.h>
#include <gtkmm/main.h>
#include <gtkmm/stack.h>
#include <gtkmm/window.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/calendar/bench_week.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/food_day.h"
#include "src/screens/calendar/calendar_day_column.h"
#include "src/services/authentication_service.h"
#include "src/services/calendar_service.h"
#include "src/services/settings_service.h"
#include "src/widgets/day_pager.h"
#include "src/widgets/day_scroll_view.h"
#include "tests/services/calendar/calendar_service_test_access.h"

namespace {

using mensalo::DayPager;
using ColumnBuilder = std::function<Gtk::Widget*(int day)>;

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

Gtk::Widget* page(const ColumnBuilder& column, int first) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  row->set_homogeneous(true);
  for (int i = 0; i < kDaysPerPage; ++i)
    row->pack_start(*column(first + i), true, true);
  return row;
}

// Sixty days as the backend sends them: three meal groups of three dishes each, the third group
// ordered in several portions.
mensalo::CalendarService::FoodDayList calendarDays() {
  using namespace std::chrono;
  mensalo::CalendarService::FoodDayList days;
  const sys_days first = year{2026} / March / 2;
  for (int d = 0; d < kDays; ++d) {
    const year_month_day date{first + std::chrono::days{d}};
    char iso[64];
    std::snprintf(iso, sizeof iso, "%04d-%02u-%02uT00:00:00.000+0100",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()));
    const std::int64_t ms = 1772406000000 + d * 86400000LL;
    mensalo::Json groups = mensalo::bench::benchMealGroups([&](int g, int m) {
      const std::string id = std::to_string(d) + "-" + std::to_string(g) + "-" + std::to_string(m);
      mensalo::Json dish = mensalo::bench::benchDish("dish-" + id, ms, 0.2 + 0.1 * m);
      dish["ordered"] = m == 0;
      dish["allowMultipleDishOrders"] = g == 2;
      return dish;
    });
    days.push_back(std::make_shared<mensalo::FoodDay>(
        mensalo::FoodDay::fromMap({{"deliveryDate", iso}, {"mealsGroups", groups}})));
  }
  return days;
}

// What the calendar's page builder needs: the service holding the days and the columns' owner.
struct CalendarPages {
  mensalo::SettingsService settings;
  mensalo::AuthenticationService auth{settings};
  mensalo::CalendarService service{auth};
  CalendarPages() {
    mensalo::AppLocalizations::setCurrent(mensalo::lookupAppLocalizations("de"));
    mensalo::CalendarServiceTestAccess::setFoodDaysSilently(service, calendarDays());
  }
};

// Frame work on one window's frame clock: before-paint to after-paint of each frame, split into
// the clock's phases (the animations' update, layout, paint) and the rest after the paint, of
// which the main thread spent part working, part waiting for a core and part blocked.
struct Phases {
  double total = 0, update = 0, layout = 0, paint = 0;  // µs
  double restWorking = 0, restQueued = 0;
  double rest() const { return total - update - layout - paint; }
};

// The main thread's time on a core and waiting for one, in µs (the scheduler's own account).
struct ThreadTimes {
  double running = 0, queued = 0;
};

ThreadTimes threadTimes() {
  static const int fd = open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
  char text[128] = {};
  ThreadTimes t;
  if (fd < 0 || pread(fd, text, sizeof text - 1, 0) <= 0) return t;
  unsigned long long running = 0, queued = 0;
  if (std::sscanf(text, "%llu %llu", &running, &queued) == 2) {
    t.running = running / 1000.0;
    t.queued = queued / 1000.0;
  }
  return t;
}

void printFrame(const char* what, const Phases& f) {
  // After the paint GDK finishes the frame with the display: without a window manager (a bare
  // virtual display) it asks the X server a question every frame, whose answer waits until the
  // server has drawn all that the frame sent. The time blocked there is the server's work.
  std::printf(
      "%-26s %14s %13.0f µs  (update %.0f, layout %.0f, paint %.0f, rest %.0f: working %.0f,"
      " waiting for a core %.0f, for the display server %.0f)\n",
      what, "", f.total, f.update, f.layout, f.paint, f.rest(), f.restWorking, f.restQueued,
      std::max(0.0, f.rest() - f.restWorking - f.restQueued));
}

struct FrameTimes {
  GdkFrameClock* clock = nullptr;
  gint64 started = 0, updated = 0, laidOut = 0, paintedAt = 0;
  ThreadTimes afterPaint;
  std::vector<Phases> frames;
  bool painted = false;

  static void mark(GdkFrameClock*, gint64* at) { *at = g_get_monotonic_time(); }
  void follow(Gtk::Window& window) {
    clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()));
    g_signal_connect(clock, "before-paint", G_CALLBACK(+[](GdkFrameClock*, FrameTimes* t) {
                       t->started = g_get_monotonic_time();
                       t->updated = t->laidOut = t->paintedAt = 0;
                       t->afterPaint = {};
                     }),
                     this);
    // After GTK's own handlers: each marks the end of its phase.
    g_signal_connect_after(clock, "update", G_CALLBACK(mark), &updated);
    g_signal_connect_after(clock, "layout", G_CALLBACK(mark), &laidOut);
    g_signal_connect_after(clock, "paint", G_CALLBACK(+[](GdkFrameClock*, FrameTimes* t) {
                             t->paintedAt = g_get_monotonic_time();
                             t->afterPaint = threadTimes();
                           }),
                           this);
    g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, FrameTimes* t) {
                       if (t->started != 0) t->frames.push_back(t->phases());
                       t->started = 0;
                       t->painted = true;
                     }),
                     this);
  }
  Phases phases() const {
    const gint64 end = g_get_monotonic_time();
    const ThreadTimes now = threadTimes();
    const gint64 u = updated != 0 ? updated : started;
    const gint64 l = laidOut != 0 ? laidOut : u;
    const gint64 p = paintedAt != 0 ? paintedAt : l;
    Phases f{static_cast<double>(end - started), static_cast<double>(u - started),
             static_cast<double>(l - u), static_cast<double>(p - l)};
    if (paintedAt != 0) {
      f.restWorking = now.running - afterPaint.running;
      f.restQueued = now.queued - afterPaint.queued;
    }
    return f;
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
  // Of the pager: the slowest frame of a jump, of an animated turn and of a jump far away.
  Phases slowestJump;
  Phases slowestAnimation;
  Phases slowestFarJump;
  double animationFrameMedianUs = 0;
  double farJumpMedianUs = 0;
  // Frames drawn for one animated turn (median).
  double framesPerTurn = 0;
};

// A window whose content stands in a box, which the calendar's columns take as their screen.
Gtk::Window* openWindow(Gtk::Box& host, Gtk::Widget& content) {
  auto* window = new Gtk::Window();
  window->set_default_size(1600, 900);
  host.pack_start(content, true, true);
  window->add(host);
  window->show_all();
  return window;
}

// The columns of a measurement: plain ones, or the calendar's built by its page builder.
struct Columns {
  Gtk::Box* host = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  std::unique_ptr<mensalo::CalendarDayColumns> calendar;
  ColumnBuilder build;

  Columns(CalendarPages* pages, const DayPager* pager) {
    if (pages == nullptr) {
      build = dayColumn;
      return;
    }
    calendar = std::make_unique<mensalo::CalendarDayColumns>(pages->service, *host);
    calendar->setPager(pager);
    build = [this](int i) { return calendar->buildColumn(i); };
  }
};

Result measurePager(int turns, CalendarPages* pages) {
  auto* pager = Gtk::make_managed<DayPager>();
  Columns columns(pages, pager);
  pager->setPageBuilder(columns.build);
  pager->setDaysPerPage(kDaysPerPage, 0);
  pager->setPageCount(kDays);
  Gtk::Window* window = openWindow(*columns.host, *pager);
  FrameTimes t;
  t.follow(*window);
  for (int i = 0; i < 5; ++i)
    t.paintOne(*window);
  Result r;
  std::vector<double> costs, animationFrames, framesPerTurn;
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
    framesPerTurn.push_back(static_cast<double>(t.frames.size()));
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
    const Phases frame = t.paintOne(*window);
    far.push_back(call + frame.total);
    keepSlowest(r.slowestFarJump, frame);
  }
  r.farJumpMedianUs = median(far);
  r.turnMedianUs = median(costs);
  r.animationFrameMedianUs = median(animationFrames);
  r.framesPerTurn = median(framesPerTurn);
  for (const Phases* f : {&r.slowestJump, &r.slowestAnimation, &r.slowestFarJump})
    keepSlowest(r.slowest, *f);
  delete window;
  runIdle();
  return r;
}

Result measureStack(int turns, CalendarPages* pages) {
  auto* stack = Gtk::make_managed<Gtk::Stack>();
  Columns columns(pages, nullptr);
  stack->set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);
  stack->add(*page(columns.build, 0), "a");
  stack->add(*page(columns.build, kDaysPerPage), "b");
  Gtk::Window* window = openWindow(*columns.host, *stack);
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
  runIdle();
  return r;
}

// The resident memory of the process, in kB.
long residentKb() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  long kb = 0;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) break;
  }
  std::fclose(status);
  return kb;
}

struct Census {
  int windows = 0;
  int widgets = 0;
};

void countWidgets(GtkWidget* widget, gpointer data) {
  ++static_cast<Census*>(data)->widgets;
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), countWidgets, data);
}

// The GdkWindows below `window` that belong to `page` or a widget inside it.
int windowsOf(GdkWindow* window, GtkWidget* page) {
  int n = 0;
  for (GList* child = gdk_window_peek_children(window); child != nullptr; child = child->next) {
    auto* below = GDK_WINDOW(child->data);
    gpointer owner = nullptr;
    gdk_window_get_user_data(below, &owner);
    if (owner != nullptr && (owner == page || gtk_widget_is_ancestor(GTK_WIDGET(owner), page))) ++n;
    n += windowsOf(below, page);
  }
  return n;
}

// One page of five days shown in a window: its X windows and widgets, and what it added to the
// resident memory (the days' data were loaded before).
void reportPage(const char* columns, CalendarPages* pages) {
  const long before = residentKb();
  {
    Columns built(pages, nullptr);
    Gtk::Widget* shown = page(built.build, 0);
    Gtk::Window* window = openWindow(*built.host, *shown);
    FrameTimes t;
    t.follow(*window);
    for (int i = 0; i < 3; ++i)
      t.paintOne(*window);
    runIdle();
    t.paintOne(*window);
    Census census;
    countWidgets(GTK_WIDGET(shown->gobj()), &census);
    census.windows = windowsOf(window->get_window()->gobj(), GTK_WIDGET(shown->gobj()));
    const long after = residentKb();
    std::printf("%-26s %d X windows, %d widgets a page; resident %.1f MB, %+.1f MB for the page\n",
                columns, census.windows, census.widgets, after / 1024.0, (after - before) / 1024.0);
    delete window;
    runIdle();
  }
}

void report(const char* columns, const Result& stack, const Result& pager) {
  const double ratio = stack.turnMedianUs > 0 ? pager.turnMedianUs / stack.turnMedianUs : 0;
  std::printf("%-26s %14s %16s\n", columns, "turn (median)", "slowest frame");
  std::printf("%-26s %11.0f µs %13.0f µs\n", "Gtk::Stack switch", stack.turnMedianUs,
              stack.slowest.total);
  std::printf("%-26s %11.0f µs %13.0f µs\n", "day pager", pager.turnMedianUs, pager.slowest.total);
  printFrame("  stack's slowest", stack.slowest);
  printFrame("  pager's slowest jump", pager.slowestJump);
  printFrame("  pager's slowest animated", pager.slowestAnimation);
  printFrame("  pager's slowest far jump", pager.slowestFarJump);
  std::printf("%-26s %14s %13.0f µs   (%.0f frames a turn)\n", "  animated frame (median)", "",
              pager.animationFrameMedianUs, pager.framesPerTurn);
  std::printf("%-26s %11.0f µs   (days built in the call, drawn in the frame)\n",
              "  jump to days far away", pager.farJumpMedianUs);
  std::printf("turn ratio %.2f (target at most 1.50): %s; %s the stack's slowest\n\n", ratio,
              ratio <= 1.5 ? "met" : "missed",
              pager.slowest.total <= stack.slowest.total ? "every frame of the pager within"
                                                         : "a frame of the pager above");
}

}  // namespace

int main(int argc, char** argv) {
  int turns = 30;
  std::string which = "both";
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--turns") == 0) turns = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--columns") == 0) which = argv[i + 1];
  }
  int gtkArgc = 1;
  Gtk::Main kit(gtkArgc, argv);
  if (which == "plain" || which == "both") {
    reportPage("5 plain days", nullptr);
    const Result stack = measureStack(turns, nullptr);
    const Result pager = measurePager(turns, nullptr);
    report("5 plain days per page", stack, pager);
  }
  if (which == "calendar" || which == "both") {
    CalendarPages pages;
    reportPage("5 calendar days", &pages);
    const Result stack = measureStack(turns, &pages);
    const Result pager = measurePager(turns, &pages);
    report("5 calendar days per page", stack, pager);
  }
  return 0;
}

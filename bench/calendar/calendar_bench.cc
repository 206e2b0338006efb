// Time from a week's reply (the records read from its maps) to the first drawn frame of a
// five-day calendar page (day columns, meal groups, dish cards), side by side with a Gtk::Grid of
// plain labels showing the same texts, built and drawn in the same run; then one order tap on the
// calendar screen (order_tap.h). Runs under the current DISPLAY:
//   bench_calendar [--runs N] [--no-co2] [--no-steppers] [--parts] [--cpu]
// --no-co2 and --no-steppers leave the CO2 values or the dishes ordered in several portions out of
// the week, --parts lists the page's widgets by type, --cpu times the process's CPU time.
#include <gtkmm/box.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/main.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/calendar/bench_week.h"
#include "bench/calendar/order_tap.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/food_day.h"
#include "src/screens/calendar/calendar_day_column.h"
#include "src/services/authentication_service.h"
#include "src/services/calendar_service.h"
#include "src/services/settings_service.h"
#include "src/widgets/day_pager.h"
#include "src/widgets/linked_day_scroll.h"
#include "src/widgets/widget_frame_waiter.h"
#include "tests/services/calendar/calendar_service_test_access.h"

namespace {

using namespace mensalo;

constexpr int kDays = 5;

// A week as the backend sends it: five days of three meal groups with three dishes each.
struct WeekShape {
  bool co2 = true;
  bool steppers = true;
};

Json weekReply(WeekShape shape) {
  Json days = Json::array();
  for (int d = 0; d < kDays; ++d) {
    Json groups = bench::benchMealGroups([&](int g, int m) {
      const std::string id = std::to_string(d) + "-" + std::to_string(g) + "-" + std::to_string(m);
      Json dish = bench::benchDish("dish-" + id, 1772406000000 + d * 86400000LL,
                                   shape.co2 ? 0.2 + 0.1 * m : 0.0);
      dish["ordered"] = m == 0;
      dish["allowMultipleDishOrders"] = shape.steppers && g == 2;
      return dish;
    });
    days.push_back({{"deliveryDate", "2026-03-0" + std::to_string(2 + d) + "T00:00:00.000+0100"},
                    {"mealsGroups", groups}});
  }
  return days;
}

CalendarService::FoodDayList readDays(const Json& reply) {
  CalendarService::FoodDayList days;
  for (const Json& map : reply)
    days.push_back(std::make_shared<FoodDay>(FoodDay::fromMap(map)));
  return days;
}

// The texts a plain grid shows: per dish its group, name and description.
std::vector<std::vector<std::string>> textsOf(const CalendarService::FoodDayList& days) {
  std::vector<std::vector<std::string>> columns;
  for (const auto& day : days) {
    std::vector<std::string> texts;
    for (const MealGroup& group : *day->mealsGroups) {
      texts.push_back(group.name.value_or(""));
      for (const Meal& meal : *group.meals) {
        texts.push_back(meal.name.value_or(""));
        texts.push_back(meal.dish->dishDescription->plainText());
      }
    }
    columns.push_back(std::move(texts));
  }
  return columns;
}

// Where the time of one measurement goes, in microseconds since its start: the widgets built,
// shown (realized, mapped, first sizes), the frame begun, laid out (styles validated, sizes
// negotiated), drawn, painted (handed to the display).
struct Phases {
  // What the page is made of: widgets, those with a window of their own, and the windows (the
  // input-only ones of buttons and event boxes included).
  int widgets = 0;
  int widgetsWithWindow = 0;
  int windows = 0;
  double built = 0;
  double shown = 0;
  double frame = 0;
  double layout = 0;
  double paint = 0;
  double painted = 0;
};

// With --cpu the phases are timed in the process's CPU time, which a busy machine disturbs less
// than the wall clock (the display server's share is then left out).
bool cpuClock = false;

gint64 now() {
  if (!cpuClock) return g_get_monotonic_time();
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<gint64>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

double elapsedUs(gint64 start) {
  return static_cast<double>(now() - start);
}

// What the frame clock's handlers note while a measurement waits for its frame.
struct FrameWatch {
  gint64 start;
  Phases* phases;
  bool painted = false;
};

void noteFrame(GdkFrameClock*, FrameWatch* w) {
  if (w->phases->frame == 0) w->phases->frame = elapsedUs(w->start);
}

// These run after the toolkit's own handlers of the phase (connected when the window was
// realized), so they mark its end.
void noteLayout(GdkFrameClock*, FrameWatch* w) {
  if (w->phases->layout == 0) w->phases->layout = elapsedUs(w->start);
}

void notePaint(GdkFrameClock*, FrameWatch* w) {
  if (w->phases->paint == 0) w->phases->paint = elapsedUs(w->start);
}

void notePainted(GdkFrameClock*, FrameWatch* w) {
  w->painted = true;
}

// Runs the loop until the window has painted a frame, noting when the frame's phases begin.
void untilFirstFrame(Gtk::Window& window, gint64 start, Phases& phases) {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()));
  FrameWatch watch{start, &phases};
  const gulong handlers[] = {
      g_signal_connect(clock, "before-paint", G_CALLBACK(noteFrame), &watch),
      g_signal_connect(clock, "layout", G_CALLBACK(noteLayout), &watch),
      g_signal_connect(clock, "paint", G_CALLBACK(notePaint), &watch),
      g_signal_connect(clock, "after-paint", G_CALLBACK(notePainted), &watch)};
  while (!watch.painted)
    g_main_context_iteration(nullptr, TRUE);
  phases.painted = elapsedUs(start);
  for (gulong handler : handlers)
    g_signal_handler_disconnect(clock, handler);
}

// Widgets by type, when asked for.
std::map<std::string, int>* partsByType = nullptr;

void countWidgets(GtkWidget* widget, Phases& phases) {
  ++phases.widgets;
  if (partsByType != nullptr) ++(*partsByType)[G_OBJECT_TYPE_NAME(widget)];
  if (gtk_widget_get_has_window(widget)) ++phases.widgetsWithWindow;
  if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer data) { countWidgets(child, *static_cast<Phases*>(data)); },
        &phases);
  }
}

int countWindows(GdkWindow* window) {
  int count = 1;
  for (GList* child = gdk_window_peek_children(window); child != nullptr; child = child->next)
    count += countWindows(GDK_WINDOW(child->data));
  return count;
}

// Counted after the frame, from the window down.
void countParts(Gtk::Window& window, Phases& phases) {
  countWidgets(GTK_WIDGET(window.gobj()), phases);
  phases.windows = countWindows(gtk_widget_get_window(GTK_WIDGET(window.gobj())));
}

Gtk::Window* openWindow() {
  auto* window = new Gtk::Window();
  window->set_default_size(1600, 900);
  gtk_widget_realize(GTK_WIDGET(window->gobj()));
  return window;
}

void closeWindow(Gtk::Window* window) {
  delete window;
  while (g_main_context_pending(nullptr))
    g_main_context_iteration(nullptr, FALSE);
}

Phases measureCalendar(CalendarService& service, const Json& reply) {
  Phases phases;
  Gtk::Window* window = openWindow();
  auto* host = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  window->add(*host);
  // The row, the columns and their shared scrolling are there before the week arrives, as the
  // screen's are.
  WidgetFrameWaiter frames(*host);
  LinkedDayScroll linked(frames, [] { return true; });
  CalendarDayColumns columns(service, *host);
  columns.setLinkedScroll(&linked);
  auto* pager = Gtk::make_managed<DayPager>();
  columns.setPager(pager);
  pager->setPageBuilder([&columns](int i) { return columns.buildColumn(i); });
  pager->setDaysPerPage(kDays, 0);
  host->pack_start(*pager, true, true);
  const gint64 start = now();
  CalendarServiceTestAccess::setFoodDaysSilently(service, readDays(reply));
  pager->setPageCount(static_cast<int>(service.foodDays().size()));
  phases.built = elapsedUs(start);
  window->show_all();
  phases.shown = elapsedUs(start);
  untilFirstFrame(*window, start, phases);
  countParts(*window, phases);
  closeWindow(window);
  return phases;
}

Phases measureGrid(const Json& reply) {
  Phases phases;
  Gtk::Window* window = openWindow();
  const gint64 start = now();
  auto columns = textsOf(readDays(reply));
  auto* grid = Gtk::make_managed<Gtk::Grid>();
  grid->set_column_homogeneous(true);
  for (std::size_t c = 0; c < columns.size(); ++c) {
    for (std::size_t r = 0; r < columns[c].size(); ++r) {
      auto* label = Gtk::make_managed<Gtk::Label>(columns[c][r]);
      label->set_line_wrap(true);
      label->set_xalign(0);
      grid->attach(*label, static_cast<int>(c), static_cast<int>(r));
    }
  }
  window->add(*grid);
  phases.built = elapsedUs(start);
  window->show_all();
  phases.shown = elapsedUs(start);
  untilFirstFrame(*window, start, phases);
  countParts(*window, phases);
  closeWindow(window);
  return phases;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 15;
  WeekShape shape;
  bool parts = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--no-co2") == 0) {
      shape.co2 = false;
    } else if (std::strcmp(argv[i], "--no-steppers") == 0) {
      shape.steppers = false;
    } else if (std::strcmp(argv[i], "--cpu") == 0) {
      cpuClock = true;
    } else if (std::strcmp(argv[i], "--parts") == 0) {
      parts = true;
    }
  }
  int gtkArgc = 1;
  Gtk::Main kit(gtkArgc, argv);
  AppLocalizations::setCurrent(lookupAppLocalizations("de"));
  SettingsService settings;
  AuthenticationService auth(settings);
  CalendarService service(auth);
  const Json reply = weekReply(shape);
  // One of each first: fonts, style sheets and icons are loaded once per process.
  std::map<std::string, int> types;
  if (parts) partsByType = &types;
  measureCalendar(service, reply);
  partsByType = nullptr;
  measureGrid(reply);
  std::vector<Phases> calendar;
  std::vector<Phases> grid;
  for (int run = 0; run < runs; ++run) {
    calendar.push_back(measureCalendar(service, reply));
    grid.push_back(measureGrid(reply));
  }
  // Median of one phase's own time (from the end of the one before), in milliseconds.
  auto phase = [](const std::vector<Phases>& all, double Phases::*end, double Phases::*begin) {
    std::vector<double> v;
    for (const Phases& p : all)
      v.push_back(p.*end - (begin ? p.*begin : 0));
    return median(v) / 1000.0;
  };
  const double c = phase(calendar, &Phases::painted, nullptr);
  const double g = phase(grid, &Phases::painted, nullptr);
  std::printf("week reply to first frame, %d days of 9 dishes, median of %d runs\n", kDays, runs);
  std::printf("                  calendar page   Gtk::Grid\n");
  struct Row {
    const char* name;
    double Phases::*end;
    double Phases::*begin;
  };
  const Row rows[] = {{"widgets built", &Phases::built, nullptr},
                      {"shown", &Phases::shown, &Phases::built},
                      {"to frame", &Phases::frame, &Phases::shown},
                      {"layout", &Phases::layout, &Phases::frame},
                      {"drawing", &Phases::paint, &Phases::layout},
                      {"to display", &Phases::painted, &Phases::paint}};
  for (const Row& row : rows) {
    std::printf("  %-15s %8.2f ms %8.2f ms\n", row.name, phase(calendar, row.end, row.begin),
                phase(grid, row.end, row.begin));
  }
  std::printf("  %-15s %8.2f ms %8.2f ms\n", "first frame", c, g);
  std::printf("  ratio           %8.2f (target at most 1.2)\n", g > 0 ? c / g : 0.0);
  const Phases& page = calendar.back();
  const Phases& plain = grid.back();
  std::printf("  %-15s %8d    %8d\n", "widgets", page.widgets, plain.widgets);
  std::printf("  %-15s %8d    %8d\n", "with a window", page.widgetsWithWindow,
              plain.widgetsWithWindow);
  std::printf("  %-15s %8d    %8d\n", "GdkWindows", page.windows, plain.windows);
  if (parts) {
    std::printf("widgets of the calendar page by type\n");
    for (const auto& [type, count] : types)
      std::printf("  %-28s %5d\n", type.c_str(), count);
  }
  std::printf("\n");
  bench::runOrderTapBench(runs);
  return 0;
}

// Time from a week's reply (the records read from its maps) to the first drawn frame of a
// five-day calendar page (day columns, meal groups, dish cards), side by side with a Gtk::Grid of
// plain labels showing the same texts, built and drawn in the same run. Runs under the current
// DISPLAY:
//   bench_calendar [--runs N]
#include <gtkmm/box.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/main.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/generated/i18n/app_localizations.h"
#include "src/models/food_day.h"
#include "src/screens/calendar/calendar_day_column.h"
#include "src/services/authentication_service.h"
#include "src/services/calendar_service.h"
#include "src/services/settings_service.h"
#include "src/widgets/day_pager.h"

namespace {

using namespace mensalo;

constexpr int kDays = 5;

// A week as the backend sends it: five days of three meal groups with three dishes each.
Json weekReply() {
  Json days = Json::array();
  for (int d = 0; d < kDays; ++d) {
    Json groups = Json::array();
    for (int g = 0; g < 3; ++g) {
      Json meals = Json::array();
      for (int m = 0; m < 3; ++m) {
        const std::string id =
            std::to_string(d) + "-" + std::to_string(g) + "-" + std::to_string(m);
        Json dish = {
            {"id", "dish-" + id},
            {"name", "Gericht " + id},
            {"deliveryDate", 1772406000000 + d * 86400000LL},
            {"isOrderable", true},
            {"isCancelable", true},
            {"ordered", m == 0},
            {"allowMultipleDishOrders", g == 2},
            {"amount", 0},
            {"co2Per100g", 0.2 + 0.1 * m},
            {"dishWeight", 0.4},
            {"dishDescription",
             {{"textSections",
               Json::array({{{"text", "Kartoffeln mit Gemüse der Saison, Kräuterdip " + id}},
                            {{"text", "A,G"}, {"superscript", true}, {"tooltip", "Gluten"}}})}}}};
        meals.push_back({{"mealId", "m" + std::to_string(m)},
                         {"name", "Menü " + std::to_string(m + 1)},
                         {"dish", dish}});
      }
      groups.push_back({{"mealGroupId", "g" + std::to_string(g)},
                        {"name", "Linie " + std::to_string(g + 1)},
                        {"meals", meals}});
    }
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

// Runs the loop until the window has painted a frame; answers the microseconds since start.
double untilFirstFrame(Gtk::Window& window, gint64 start) {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()));
  bool painted = false;
  gulong handler =
      g_signal_connect(clock, "after-paint",
                       G_CALLBACK(+[](GdkFrameClock*, bool* done) { *done = true; }), &painted);
  while (!painted)
    g_main_context_iteration(nullptr, TRUE);
  const double elapsed = static_cast<double>(g_get_monotonic_time() - start);
  g_signal_handler_disconnect(clock, handler);
  return elapsed;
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

double measureCalendar(CalendarService& service, const Json& reply) {
  Gtk::Window* window = openWindow();
  auto* host = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  window->add(*host);
  const gint64 start = g_get_monotonic_time();
  service.foodDays = readDays(reply);
  CalendarDayColumns columns(service, *host, [] {});
  auto* pager = Gtk::make_managed<DayPager>();
  pager->setPageBuilder([&columns](int i) { return columns.buildColumn(i); });
  pager->setPageCount(static_cast<int>(service.foodDays.size()));
  pager->setDaysPerPage(kDays, 0);
  host->pack_start(*pager, true, true);
  window->show_all();
  const double us = untilFirstFrame(*window, start);
  closeWindow(window);
  return us;
}

double measureGrid(const Json& reply) {
  Gtk::Window* window = openWindow();
  const gint64 start = g_get_monotonic_time();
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
  window->show_all();
  const double us = untilFirstFrame(*window, start);
  closeWindow(window);
  return us;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 15;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
  }
  int gtkArgc = 1;
  Gtk::Main kit(gtkArgc, argv);
  AppLocalizations::setCurrent(lookupAppLocalizations("de"));
  SettingsService settings;
  AuthenticationService auth(settings);
  CalendarService service(auth);
  const Json reply = weekReply();
  // One of each first: fonts, style sheets and icons are loaded once per process.
  measureCalendar(service, reply);
  measureGrid(reply);
  std::vector<double> calendar;
  std::vector<double> grid;
  for (int run = 0; run < runs; ++run) {
    calendar.push_back(measureCalendar(service, reply));
    grid.push_back(measureGrid(reply));
  }
  const double c = median(calendar) / 1000.0;
  const double g = median(grid) / 1000.0;
  std::printf("week reply to first frame, %d days of 9 dishes, median of %d runs\n", kDays, runs);
  std::printf("  calendar page   %8.2f ms\n", c);
  std::printf("  Gtk::Grid       %8.2f ms\n", g);
  std::printf("  ratio           %8.2f (target at most 2)\n", g > 0 ? c / g : 0.0);
  return 0;
}

/*
 * Supports the management dashboard tests with ready-made JSON replies and a fixture that opens
 * the screen and records its requests. figures() expands a short description of a period into a
 * full reply. A test calls open(), then settles a recorded request with answer() or fail(), or
 * sends it updates with publishProgress(); a negative index means the latest request. These calls
 * end in settle(), so the widgets can be read right afterwards.
 */
#include "tests/screens/management_dashboard/management_dashboard_fixture.h"

#include <gtkmm/label.h>

#include <date/date.h>

#include "tests/support/picture_check.h"

namespace mensalo::testing {

namespace {

// Expects year-month-day, such as "2024-03-05". The result counts days, so figures() can step
// across month ends by adding one.
date::sys_days parse(const std::string& text) {
  int y = 0;
  unsigned m = 0, d = 0;
  std::sscanf(text.c_str(), "%d-%u-%u", &y, &m, &d);
  return date::sys_days(date::year{y} / date::month{m} / date::day{d});
}

std::string dayText(date::sys_days day) {
  return date::format("%F", day);
}

}  // namespace

Json figures(const FiguresReply& r) {
  Json days = Json::array();
  double portions = 0, revenue = 0, costs = 0;
  int i = 0;
  // Both ends count: 2024-03-01 to 2024-03-03 gives three days with i from 0 to 2. If from lies
  // after to, the list stays empty and the totals are zero.
  for (date::sys_days d = parse(r.from); d <= parse(r.to); d += date::days(1), ++i) {
    Json day = {{"date", dayText(d)}};
    // A day without a value keeps just its date and adds nothing to the totals, which lets a test
    // leave gaps.
    if (auto p = r.portions(i)) {
      day["portions"] = *p;
      day["netRevenue"] = *p * r.price;
      // Estimated and exact costs go under different keys, and a day has one or the other. With 10
      // portions, price 4 and cost 1.5, netRevenue is 40 and the cost 15.
      if (r.estimatedCosts) {
        day["estimatedRecipeCosts"] = *p * r.cost;
        day["costEstimateBasis"] = "category_average";
      } else {
        day["recipeCosts"] = *p * r.cost;
      }
      portions += *p;
      revenue += *p * r.price;
      costs += *p * r.cost;
    }
    days.push_back(day);
  }
  Json totals = {{"portions", portions}, {"netRevenue", revenue}};
  if (r.estimatedCosts) {
    totals["estimatedRecipeCosts"] = costs;
    totals["costEstimateBasis"] = "category_average";
    totals["estimatedCostPortions"] = portions;
  } else {
    totals["recipeCosts"] = costs;
  }
  if (r.unpricedPortions) totals["unpricedPortions"] = *r.unpricedPortions;
  // dirtyPeriods is 0 unless the reply is stale; then it is two above the failed ones, so 1 failed
  // period gives 3.
  Json current = {{"totals", totals},
                  {"days", days},
                  {"dirtyPeriods", r.stale ? r.failedPeriods + 2 : 0},
                  {"failedPeriods", r.failedPeriods},
                  {"partial", r.partial},
                  {"failures", r.failures},
                  {"failedCostCenters", r.failedCostCenters}};
  if (r.calculatedAt) current["calculatedAt"] = *r.calculatedAt;
  // The previous period's costs are fixed at 40 % of its revenue: 1000 gives 400.
  Json reply = {{"schemaVersion", 1},
                {"from", r.from},
                {"to", r.to},
                {"current", current},
                {"previous",
                 {{"totals",
                   {{"portions", r.previousPortions},
                    {"netRevenue", r.previousRevenue},
                    {"recipeCosts", r.previousRevenue * 0.4}}}}},
                {"costCenters", r.costCenters},
                {"revenueAvailable", true},
                {"revenueBasis", "food_accounting"},
                {"costBasis", "published_recipe_delivery_date_prices"}};
  if (r.progress) reply["progress"] = *r.progress;
  return reply;
}

// completed is what remains: total 10, pending 3 and failed 1 give 6. finished depends on pending
// alone, so a run with failures finishes too.
Json progressRecord(const std::string& requestId, int sequence, int pending, int total,
                    int failed) {
  return {{"requestId", requestId},  {"sequence", sequence},
          {"total", total},          {"completed", total - pending - failed},
          {"failed", failed},        {"pending", pending},
          {"finished", pending == 0}};
}

DashboardScreenFixture::DashboardScreenFixture() {
  test::initComponentTests();
  test::useTheme(Brightness::light);
  // Leaves the request unanswered and stores arguments and reply together, so one index means the
  // same request in both lists.
  AuthFixture::answer("get.management.dashboard", [this](const Ctx& c, Reply r) {
    requests.push_back(c.kwargs);
    replies.push_back(r);
  });
  admin = signedInCustomer(kAdmin, "Admin-Pass-9");
  settings->languageCode = "de";
  auto provider = std::make_shared<ServiceProvider>();
  provider->settings = settings;
  provider->tenant = Tenant::orv;
  // The provider gets plain addresses here, so it must not be used once these services are gone.
  provider->authenticationService = &service;
  provider->settingsService = &settingsService;
  ServiceProvider::install(frame, provider);
  frame.pack_start(host, true, true);
  window.add(frame);
}

DashboardScreenFixture::~DashboardScreenFixture() {
  // Whatever is open above the screen goes first, then the screen itself. It was made with new and
  // is deleted here, after leaving its container.
  while (host.openCount() > 0)
    host.popTop();
  if (screen != nullptr) {
    static_cast<Gtk::Container&>(host).remove(*screen);
    delete screen;
    screen = nullptr;
  }
  run();
  // The theme outlives the fixture, so a test that switched to dark must not pass that on to the
  // next one.
  test::useTheme(Brightness::light);
}

ManagementDashboardScreen& DashboardScreenFixture::open(int width, int height) {
  screen = new ManagementDashboardScreen();
  host.add(*screen);
  window.set_default_size(width, height);
  window.show_all();
  test::WidgetTester::resize(window.gobj(), width, height);
  settle();
  return *screen;
}

void DashboardScreenFixture::settle() {
  // Layout, timed tasks and events can each cause more of the others, so one round isn't enough.
  // The fixed count ends the loop even if new work keeps coming.
  for (int i = 0; i < 6; ++i) {
    gtk_container_check_resize(GTK_CONTAINER(window.gobj()));
    clock.drain();
    test::WidgetTester::pump();
  }
}

void DashboardScreenFixture::answer(const Json& reply, int index) {
  // With no request recorded, size() - 1 wraps to a huge number and at() throws instead of reading
  // outside the list.
  const std::size_t at = index < 0 ? replies.size() - 1 : static_cast<std::size_t>(index);
  replies.at(at)->result(Json::array({reply}));
  settle();
}

void DashboardScreenFixture::fail(const std::string& uri, const Json& kwargs, int index) {
  const std::size_t at = index < 0 ? replies.size() - 1 : static_cast<std::size_t>(index);
  replies.at(at)->error(uri, Json::array(), kwargs);
  settle();
}

std::string DashboardScreenFixture::progressId(int index) const {
  const std::size_t at = index < 0 ? requests.size() - 1 : static_cast<std::size_t>(index);
  return requests.at(at).value("progressId", "");
}

std::string DashboardScreenFixture::progressTopic(int index) const {
  return "mensalo.progress.management.dashboard." + progressId(index);
}

void DashboardScreenFixture::publishProgress(int sequence, int pending, int total, int failed,
                                             int index) {
  // Topic and record both carry the progressId that the screen sent with the chosen request, which
  // ties the update to that request.
  router->publish(
      progressTopic(index),
      Json::array({progressRecord(progressId(index), sequence, pending, total, failed)}));
  settle();
}

bool DashboardScreenFixture::shown(const std::string& name) {
  GtkWidget* w = find(name);
  return w != nullptr && test::WidgetTester::isShown(w);
}

std::string DashboardScreenFixture::text(const std::string& name) {
  GtkWidget* w = find(name);
  // Returns a marker instead of failing, so a comparison in the test prints which widget was
  // missing.
  if (w == nullptr) return "<missing " + name + ">";
  if (GTK_IS_LABEL(w)) return gtk_label_get_text(GTK_LABEL(w));
  if (GTK_IS_BUTTON(w) && gtk_button_get_label(GTK_BUTTON(w)) != nullptr) {
    return gtk_button_get_label(GTK_BUTTON(w));
  }
  return "<no text in " + name + ">";
}

void DashboardScreenFixture::click(const std::string& name) {
  GtkWidget* w = find(name);
  // The ASSERT leaves just this helper; the calling test is marked as failed but runs on.
  ASSERT_NE(w, nullptr) << name;
  test::WidgetTester::click(w);
  settle();
}

std::string DashboardScreenFixture::snapshot(const std::string& name) {
  // Pending layout and events are worked off first, so the picture shows the final state.
  settle();
  return test::writeCheckedPng(root(), name);
}

}  // namespace mensalo::testing

#pragma once

#include <gtkmm/box.h>
#include <gtkmm/window.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "src/generated/i18n/app_localizations.h"
#include "src/provider/service_provider.h"
#include "src/screens/management_dashboard/management_dashboard_screen.h"
#include "src/widgets/dialog_host.h"
#include "tests/services/auth/auth_fixture.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo::testing {

// What a reporting reply holds; figures() turns it into the reply map.
struct FiguresReply {
  std::string from = "2026-02-01";
  std::string to = "2026-03-02";
  // A day's portions; days with none get no portions.
  std::function<std::optional<double>(int index)> portions = [](int i) {
    return 100.0 + (i * 37) % 60;
  };
  double price = 4.5;
  double cost = 1.8;
  bool estimatedCosts = false;
  bool stale = false;
  bool partial = false;
  int failedPeriods = 0;
  std::optional<Json> progress;
  std::optional<std::int64_t> calculatedAt;
  Json failures = Json::array();
  Json failedCostCenters = Json::array();
  Json costCenters = Json::array({{{"id", "cc-1"}, {"number", "4001"}, {"name", "Grundschule"}},
                                  {{"id", "cc-2"}, {"number", "4002"}, {"name", "Gymnasium"}}});
  double previousRevenue = 12000;
  double previousPortions = 2500;
  std::optional<std::int64_t> unpricedPortions;
};

Json figures(const FiguresReply& r);
Json progressRecord(const std::string& requestId, int sequence, int pending, int total = 8,
                    int failed = 0);

// The dashboard screen in a window's dialog layer below a service provider, with the
// administrator signed in through the in-process router on the virtual clock. Reporting calls
// wait in `replies` until the test answers them.
class DashboardScreenFixture : public AuthFixture {
 public:
  DashboardScreenFixture();
  ~DashboardScreenFixture() override;

  ManagementDashboardScreen& open(int width = 1280, int height = 900);
  void run(std::int64_t ms = 50) { test::WidgetTester::pump(clock, ms); }
  // Lays the window out and runs posted work until it is quiet.
  void settle();

  // Answers the reporting call at index (the last when negative).
  void answer(const Json& reply, int index = -1);
  void fail(const std::string& uri, const Json& kwargs, int index = -1);
  // The progress topic of the request at index.
  std::string progressTopic(int index = -1) const;
  std::string progressId(int index = -1) const;
  void publishProgress(int sequence, int pending, int total = 8, int failed = 0, int index = -1);

  GtkWidget* root() { return GTK_WIDGET(window.gobj()); }
  GtkWidget* find(const std::string& name) { return test::WidgetTester::findByName(root(), name); }
  bool shown(const std::string& name);
  std::string text(const std::string& name);
  void click(const std::string& name);
  std::string snapshot(const std::string& name);

  // GTK before the window below.
  test::ComponentTestInit gtkReady;
  std::shared_ptr<const AppLocalizations> texts = lookupAppLocalizations("de");
  ScopedAppLocalizations catalogue{texts};
  std::shared_ptr<User> admin;
  std::vector<Json> requests;
  std::vector<Reply> replies;
  Gtk::Window window;
  Gtk::Box frame{Gtk::ORIENTATION_VERTICAL};
  DialogHost host;
  ManagementDashboardScreen* screen = nullptr;
};

}  // namespace mensalo::testing

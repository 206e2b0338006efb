#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <stdexcept>

#include "src/generated/i18n/app_localizations.h"
#include "src/models/user.h"
#include "src/provider/service_provider.h"
#include "src/screens/home/dashboard_entry_point_screen.h"
#include "src/screens/management_dashboard/management_dashboard_daily_section.h"
#include "src/screens/management_dashboard/management_dashboard_filter_card.h"
#include "src/screens/management_dashboard/management_dashboard_screen.h"
#include "src/widgets/dialog_host.h"
#include "tests/services/features/simulator_fixture.h"
#include "tests/support/picture_check.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo {
namespace {

using test::WidgetTester;

// The demo administrator's dashboard against the simulator: its figures of several cost
// centres, a failing month and a calculation that reports its progress for a few seconds.
class DashboardSimulatorScreenTest : public testing::SimulatorFixture {
 public:
  DashboardSimulatorScreenTest() {
    test::useTheme(Brightness::light);
    auto provider = std::make_shared<ServiceProvider>();
    provider->settings = settings;
    provider->tenant = Tenant::orv;
    provider->authenticationService = &service;
    ServiceProvider::install(frame, provider);
    frame.pack_start(host, true, true);
    window.add(frame);
  }
  ~DashboardSimulatorScreenTest() override {
    while (host.openCount() > 0)
      host.popTop();
    if (entry != nullptr) {
      static_cast<Gtk::Container&>(host).remove(*entry);
      delete entry;
    }
    settle();
  }

  // The home page as the route table builds it for the signed-in user's role.
  ManagementDashboardScreen& open(const std::shared_ptr<User>& user) {
    entry = new DashboardEntryPointScreen(user->role);
    host.add(*entry);
    window.set_default_size(1280, 1000);
    window.show_all();
    WidgetTester::resize(window.gobj(), 1280, 1000);
    screen = dynamic_cast<ManagementDashboardScreen*>(
        Glib::wrap(find("screen_management_dashboard"), false));
    if (screen == nullptr) throw std::runtime_error("the administrator's home is no dashboard");
    return *screen;
  }
  void layOut() {
    for (int i = 0; i < 4; ++i) {
      gtk_container_check_resize(GTK_CONTAINER(window.gobj()));
      settle(20);
      WidgetTester::pump();
    }
  }
  // Follows the running request in virtual time until its figures are final; the progress
  // texts it showed on the way.
  std::vector<std::string> followToTheEnd() {
    std::vector<std::string> seen;
    // Looked up again only once it is gone: a year's table has thousands of widgets to search.
    GtkWidget* label = nullptr;
    for (int i = 0; i < 2400; ++i) {
      advance(50, 50);
      WidgetTester::pump();
      const auto& s = screen->state();
      if (s.progress) {
        if (label == nullptr) {
          label = find("management_dashboard_progress_label");
          if (label != nullptr)
            g_object_add_weak_pointer(G_OBJECT(label), reinterpret_cast<gpointer*>(&label));
        }
        if (label && WidgetTester::isShown(label)) {
          std::string text = gtk_label_get_text(GTK_LABEL(label));
          if (seen.empty() || seen.back() != text) seen.push_back(text);
        }
      }
      if (!s.loading && s.data && !s.data->stale && !s.error) break;
    }
    if (label != nullptr)
      g_object_remove_weak_pointer(G_OBJECT(label), reinterpret_cast<gpointer*>(&label));
    layOut();
    return seen;
  }
  GtkWidget* find(const std::string& name) {
    return WidgetTester::findByName(GTK_WIDGET(window.gobj()), name);
  }
  std::string text(const std::string& name) {
    GtkWidget* w = find(name);
    return w && GTK_IS_LABEL(w) ? gtk_label_get_text(GTK_LABEL(w)) : "<none>";
  }

  test::ComponentTestInit gtkReady;
  std::shared_ptr<const AppLocalizations> texts = lookupAppLocalizations("de");
  ScopedAppLocalizations catalogue{texts};
  Gtk::Window window;
  Gtk::Box frame{Gtk::ORIENTATION_VERTICAL};
  DialogHost host;
  DashboardEntryPointScreen* entry = nullptr;
  ManagementDashboardScreen* screen = nullptr;
};

TEST_F(DashboardSimulatorScreenTest, TheAdministratorFollowsPeriodsCostCentresAndACalculation) {
  // Wednesday, 16 December 2026, noon in Berlin: the year is nearly over, the week half.
  clock.setNow(1797418800000);
  auto admin = signIn("90001", "Admin-Demo-1");
  auto& s = open(admin);
  auto progress = followToTheEnd();
  ASSERT_FALSE(s.state().error);
  ASSERT_TRUE(s.state().data);
  // The calculation reported its way, and its end shows the final figures.
  EXPECT_GE(progress.size(), 3u) << ::testing::PrintToString(progress);
  EXPECT_FALSE(WidgetTester::isShown(find("management_dashboard_progress")));
  EXPECT_TRUE(gtk_widget_get_sensitive(find("management_dashboard_refresh")));
  EXPECT_EQ(text("management_dashboard_status"), "Unvollständige Daten");  // a month failed
  EXPECT_EQ(s.state().costCenters.size(), 4u);
  EXPECT_GE(s.dailySection()->rowCount(), 20u);
  // The newest row is today: no day to come counts as sold.
  auto newestRow = [&] {
    return WidgetTester::findByText(find("management_dashboard_day_date_0"), "HEUTE") != nullptr &&
           WidgetTester::findByText(find("management_dashboard_day_date_0"), "16") != nullptr;
  };
  EXPECT_TRUE(newestRow());
  EXPECT_TRUE(test::isDrawnPicture(
      WidgetTester::writePng(GTK_WIDGET(window.gobj()), "management_dashboard_simulator_month"),
      1280, 1000));

  // A year of figures.
  WidgetTester::click(find("management_dashboard_period_year"));
  followToTheEnd();
  ASSERT_TRUE(s.state().data);
  EXPECT_EQ(s.dailySection()->rowCount(), 250u);  // the weekdays up to today
  EXPECT_TRUE(newestRow());
  EXPECT_EQ(s.state().selectedDateRange.start.month(), date::January);
  EXPECT_EQ(s.state().selectedDateRange.end, date::year{2026} / date::December / 31);

  // The week so far: Monday to today, compared with Monday to Wednesday before.
  WidgetTester::click(find("management_dashboard_period_week"));
  followToTheEnd();
  ASSERT_TRUE(s.state().data);
  EXPECT_EQ(s.dailySection()->rowCount(), 3u);
  EXPECT_EQ(s.state().selectedDateRange.end, date::year{2026} / date::December / 20);
  WidgetTester::click(find("management_dashboard_period_year"));
  followToTheEnd();

  // One cost centre.
  s.filterCard()->costCenterList().set_active_id("cc-4002");
  followToTheEnd();
  ASSERT_TRUE(s.state().data);
  EXPECT_EQ(text("management_dashboard_chart_scope").rfind("4002 - Gymnasium Nord · ", 0), 0u);
  EXPECT_EQ(text("management_dashboard_status").rfind("Berechnet am: ", 0), 0u);
  EXPECT_TRUE(test::isDrawnPicture(
      WidgetTester::writePng(GTK_WIDGET(window.gobj()), "management_dashboard_simulator_center"),
      1280, 1000));

  // Weekends counted: the year gains its Saturdays and Sundays.
  const std::size_t weekdays = s.dailySection()->rowCount();
  WidgetTester::click(find("management_dashboard_exclude_weekends"));
  followToTheEnd();
  ASSERT_TRUE(s.state().data);
  EXPECT_FALSE(s.state().ignoreWeekends);
  EXPECT_GT(s.dailySection()->rowCount(), weekdays + 90);

  // A full recalculation of the shown period reports its way to the end again.
  WidgetTester::click(find("management_dashboard_refresh"));
  layOut();
  WidgetTester::click(find("management_dashboard_recalculate"));
  EXPECT_GE(followToTheEnd().size(), 2u);
  EXPECT_FALSE(s.state().error);
  EXPECT_EQ(s.state().selectedDateRange.start.month(), date::January);

  // The details of the whole company: the failed month by its reason.
  s.filterCard()->costCenterList().set_active_id("all");
  followToTheEnd();
  s.showStatusDetails();
  layOut();
  EXPECT_NE(
      WidgetTester::findByText(GTK_WIDGET(window.gobj()),
                               "Abrechnungsart fehlt. Bitte die Abrechnungseinstellungen prüfen."),
      nullptr);
  // The details and the cards tell of the same figures: revenue at today's prices, with its costs.
  EXPECT_EQ(text("management_dashboard_details_basis"),
            "Bestätigte Bestellungen (aktuelle Zuordnung) · Vorläufige Abrechnung zu aktuellen "
            "Konditionen");
  EXPECT_EQ(text("management_dashboard_metric_revenue_title"), "Voraussichtlicher Nettoumsatz");
  EXPECT_EQ(text("management_dashboard_metric_gross_profit_value").rfind("ca.", 0), 0u);
  EXPECT_TRUE(test::isDrawnPicture(
      WidgetTester::writePng(GTK_WIDGET(window.gobj()), "management_dashboard_simulator_details"),
      1280, 1000));
}

TEST_F(DashboardSimulatorScreenTest, ABackendFailureShowsInTheStatusAndItsDetails) {
  auto admin = signIn("90001", "Admin-Demo-1");
  ASSERT_EQ(control("/control/dashboard?failure=true"), 204);
  auto& s = open(admin);
  for (int i = 0; i < 100 && !s.state().error; ++i)
    advance(50, 50);
  layOut();
  ASSERT_TRUE(s.state().error);
  EXPECT_EQ(text("management_dashboard_status"),
            "Kennzahlen konnten nicht vollständig geladen werden.");
  s.showStatusDetails();
  layOut();
  EXPECT_EQ(text("management_dashboard_details_basis").rfind("Die Kennzahlen können", 0), 0u);
  host.popTop();
  // Recovered, a refresh loads the figures.
  ASSERT_EQ(control("/control/dashboard?failure=false"), 204);
  s.load(!s.state().hasLoaded, false);
  followToTheEnd();
  EXPECT_TRUE(s.state().data);
  EXPECT_FALSE(s.state().error);
}

}  // namespace
}  // namespace mensalo

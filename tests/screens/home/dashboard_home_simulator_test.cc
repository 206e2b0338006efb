#include <gtest/gtest.h>
#include <gtkmm/box.h>

#include <filesystem>
#include <fstream>

#include "mensalo/embedding/channel_names.h"
#include "mensalo/router/router.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/user.h"
#include "src/provider/service_provider.h"
#include "src/screens/home/dashboard_screen.h"
#include "src/screens/home/meal_plan_download_dialog.h"
#include "src/screens/route_table.h"
#include "src/services/calendar_service.h"
#include "src/services/feedback_service.h"
#include "src/services/invoice_service.h"
#include "src/services/news_service.h"
#include "src/services/router_service.h"
#include "src/services/settings_service.h"
#include "src/widgets/dialog_host.h"
#include "tests/services/features/simulator_fixture.h"
#include "tests/support/fake_channels.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo {
namespace {

using test::WidgetTester;
namespace fs = std::filesystem;

class TestRouterService : public RouterService {
 public:
  ~TestRouterService() { Router::setDefault(nullptr); }
};

// The demo customer's whole road through the program's router against the simulator over real
// loopback sockets: sign-in, home, the calendar from the order button, an order for today, back
// home, and the meal plan of a week saved as a file. Early on a Monday (07:30 in Berlin), while
// the kitchen still takes orders for the day.
class HomeRoadTest : public testing::SimulatorFixture {
 protected:
  HomeRoadTest() {
    clock.setNow(1772433000000);  // 2026-03-02 06:30 UTC
    test::useTheme(Brightness::light);
    routerService.setRouteTable(&appRouterConfig);
    routerService.setServices(&service, &feedback);
    provider->settings = settings;
    provider->tenant = Tenant::orv;
    provider->settingsService = &settingsService;
    provider->authenticationService = &service;
    provider->calendarService = &calendar;
    provider->feedbackService = &feedback;
    provider->newsService = &news;
    provider->invoiceService = &invoices;
    provider->routerService = &routerService;
  }
  ~HomeRoadTest() override {
    if (window) gtk_widget_destroy(GTK_WIDGET(window));
    settle(50);
  }

  void start() {
    auto* host = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
    ServiceProvider::install(*host, provider);
    dialogs = Gtk::manage(new DialogHost());
    dialogs->add(routerService.router().view());
    host->pack_start(*dialogs, true, true);
    window = WidgetTester::showInWindow(*host, 700, 1000);
    pumpFor(300);
  }
  // Lets sockets, posted work and layout run for a while of virtual time.
  void pumpFor(int ms) {
    for (int t = 0; t < ms; t += 20) {
      advance(20, 20);
      gtk_container_check_resize(GTK_CONTAINER(window));
      WidgetTester::pump();
    }
  }
  template <typename F>
  bool waitFor(F condition, int ms = 10000) {
    for (int t = 0; t < ms; t += 50) {
      if (condition()) return true;
      pumpFor(50);
    }
    return condition();
  }
  GtkWidget* find(const std::string& name) {
    return WidgetTester::findByName(GTK_WIDGET(window), name);
  }
  DashboardScreen* home() {
    return dynamic_cast<DashboardScreen*>(Glib::wrap(find("screen_dash"), false));
  }
  // Today's meal group of the given name as the home holds it.
  const MealGroup* todaysGroup(const std::string& name) {
    auto today = calendar.today();
    if (!today || !today->mealsGroups) return nullptr;
    for (const MealGroup& group : *today->mealsGroups)
      if (group.name == name) return &group;
    return nullptr;
  }
  // Order cards that show ordered dishes (a dish text rather than the no-order line).
  int orderCardsWithDish() {
    int n = 0;
    for (GtkWidget* card :
         WidgetTester::findAllByName(GTK_WIDGET(window), "dashboard_order_card")) {
      GtkWidget* subtitle = WidgetTester::findByName(card, "dashboard_order_list_subtitle");
      if (subtitle != nullptr && !GTK_IS_LABEL(subtitle) && WidgetTester::isShown(card)) ++n;
    }
    return n;
  }

  test::ComponentTestInit gtkReady;
  std::shared_ptr<const AppLocalizations> texts = lookupAppLocalizations("de");
  ScopedAppLocalizations catalogue{texts};
  test::FakeChannels channels;
  TestRouterService routerService;
  SettingsService settingsService;
  CalendarService calendar{service};
  FeedbackService feedback{service};
  NewsService news{service};
  InvoiceService invoices{service};
  std::shared_ptr<ServiceProvider> provider = std::make_shared<ServiceProvider>();
  DialogHost* dialogs = nullptr;
  GtkWindow* window = nullptr;
};

TEST_F(HomeRoadTest, TheDemoCustomerOrdersFromHomeAndSavesAMealPlan) {
  settings->orderWithoutCart = true;
  auto user = signIn("10001", "Mensa-Demo-1");
  routerService.lastAuthenticationStatus = AuthenticationStatus(LoginState::loggedIn);
  routerService.lastRole = user->role;
  start();
  routerService.router().go("/");
  ASSERT_TRUE(waitFor([&] { return home() != nullptr && home()->state().today != nullptr; }))
      << routerService.router().state().location() << " home " << (home() != nullptr) << " days "
      << calendar.foodDays().size();
  ASSERT_TRUE(waitFor([&] { return !home()->state().newsList.empty(); }));
  // Monday: the demo customer has the menu ordered, the other groups nothing yet.
  ASSERT_TRUE(waitFor([&] { return orderCardsWithDish() == 1; })) << orderCardsWithDish();
  // The first demo customer is not asked for the client group of the next school year.
  pumpFor(500);
  EXPECT_EQ(dialogs->openCount(), 0u);
  WidgetTester::writePng(GTK_WIDGET(window), "home_road_before_order");

  WidgetTester::click(find("Current-FoodDay-Link"));
  ASSERT_TRUE(waitFor([&] { return routerService.router().state().fullPath == "/login/calendar"; }))
      << routerService.router().state().location() << " "
      << WidgetTester::isShown(find("Current-FoodDay-Link"));
  Gtk::Widget* calendarPage = routerService.router().currentPage();
  ASSERT_NE(calendarPage, nullptr);

  // The calendar orders through the service: the vegetarian dish of today.
  auto today = calendar.today();
  ASSERT_TRUE(today);
  MealGroup* veggie = nullptr;
  for (MealGroup& group : *today->mealsGroups)
    if (group.mealGroupId && *group.mealGroupId != "mg-menue-1" && !veggie) veggie = &group;
  ASSERT_NE(veggie, nullptr);
  ASSERT_TRUE(veggie->meals && !veggie->meals->empty());
  Meal& meal = veggie->meals->front();
  ASSERT_TRUE(meal.dish && meal.dish->isOrderable.value_or(false));
  auto ordered = calendar.toggleOrder(*calendarPage, *today, *veggie, meal);
  ASSERT_TRUE(waitFor([&] { return ordered.isReady(); }));
  EXPECT_TRUE(ordered.value());

  routerService.router().pop();
  ASSERT_TRUE(
      waitFor([&] { return home() != nullptr && WidgetTester::isShown(find("screen_dash")); }));
  EXPECT_TRUE(waitFor([&] { return orderCardsWithDish() == 2; })) << orderCardsWithDish();
  WidgetTester::writePng(GTK_WIDGET(window), "home_road_after_order");

  // A week's meal plan, saved where the customer chooses.
  const fs::path target =
      fs::temp_directory_path() / ("home-road-" + std::to_string(::getpid()) + ".pdf");
  fs::remove(target);
  channels.onSuccess(embedding::channels::kFileSelector, "getSavePath", target.string());
  WidgetTester::click(find("dashboard_meal_plan_tile"));
  ASSERT_TRUE(waitFor([&] { return find(MealPlanDownloadDialog::kName) != nullptr; }));
  WidgetTester::click(find("meal_plan_group_0"));
  pumpFor(100);
  WidgetTester::click(find("meal_plan_week_1"));
  ASSERT_TRUE(waitFor([&] { return fs::exists(target) && fs::file_size(target) > 4; }));
  std::ifstream file(target, std::ios::binary);
  std::string head(4, '\0');
  file.read(head.data(), 4);
  EXPECT_EQ(head, "%PDF");
  fs::remove(target);
}

}  // namespace
}  // namespace mensalo

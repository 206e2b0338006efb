/*
 * Signs in a customer, shows the calendar screen in a window and works it with clicks and stepper
 * calls, then checks the service's cart and the drawn pictures. The constructor wires the planner
 * and its settings into one provider; open() signs in, starts the planner and only then builds the
 * screen, so that a cart and its subscription are in place. Answers take real time here, so the
 * steps poll through waitFor(), which runs service work and window frames in turn until a
 * condition holds. One test pages into the next week and orders there, the other draws the screen
 * in each theme and width.
 */
#include <gtest/gtest.h>
#include <gtkmm/box.h>

#include <chrono>
#include <string>

#include "src/generated/i18n/app_localizations.h"
#include "src/models/food_day.h"
#include "src/provider/service_provider.h"
#include "src/screens/calendar/calendar_day_column.h"
#include "src/screens/calendar/calendar_screen.h"
#include "src/screens/calendar/calendar_screen_contexts.h"
#include "src/screens/calendar/dish_card.h"
#include "src/services/calendar_dates.h"
#include "src/services/calendar_service.h"
#include "src/themes/tenant_themes.h"
#include "src/widgets/animated_value.h"
#include "src/widgets/cart_bar.h"
#include "src/widgets/day_pager.h"
#include "src/widgets/dialog_host.h"
#include "src/widgets/shopping_cart_input.h"
#include "src/widgets/widget_theme.h"
#include "tests/services/features/simulator_fixture.h"
#include "tests/support/picture_check.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo {
namespace {

using test::WidgetTester;

// The calendar of the demo customer against the simulator over loopback, as a customer uses it.
class CalendarScreenSimulatorTest : public testing::SimulatorFixture {
 public:
  static void SetUpTestSuite() { test::initComponentTests(); }

  CalendarScreenSimulatorTest() {
    // The simulator's plan follows the real date: the clock shows it too, so both agree on today.
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    // The clock is moved forward by the difference and never back: one that is already ahead of
    // the real time stays as it is.
    if (now > clock.now()) clock.advance(now - clock.now());
    planner = std::make_unique<CalendarService>(service);
    // This switch is static and so shared by the whole process, which is why the destructor puts
    // it back for the tests that follow.
    AnimatedValue::setJumpToEnd(true);
    settings->languageCode = "de";
    settings->cartHint = false;
    provider->settings = settings;
    provider->tenant = Tenant::orv;
    provider->authenticationService = &service;
    provider->calendarService = planner.get();
    planner->setScreenContextFactory(&makeCalendarScreenContext);
  }
  // The window goes while the planner, the provider and the texts still live, since the members
  // are destroyed after this body. Destroying it takes the host and the screen along.
  ~CalendarScreenSimulatorTest() override {
    if (window) gtk_widget_destroy(GTK_WIDGET(window));
    AnimatedValue::setJumpToEnd(false);
    test::useTheme(Brightness::light);
  }

  // The cart is awaited before the screen is built, because the ordering test counts cart entries
  // and a cart arriving late would spoil the count. A failed assertion in here leaves this helper,
  // not the test that called it.
  void open(int width) {
    signIn("10001", "Mensa-Demo-1");
    planner->init();
    EXPECT_TRUE(pumpUntil(clock, [&] { return planner->cart() && planner->cartSubscription(); }));
    host = Gtk::manage(new DialogHost());
    // The provider sits on the host before the screen is added, so the screen finds it above
    // itself in the widget tree.
    ServiceProvider::install(*host, provider);
    screen = Gtk::manage(new CalendarScreen());
    host->add(*screen);
    window = WidgetTester::showInWindow(*host, width, 900);
    ASSERT_TRUE(waitFor([&] { return !planner->foodDays().empty() && still(); }))
        << planner->foodDays().size() << " " << screen->pager()->hasClient() << " "
        << screen->pager()->isScrolling() << " " << (service.currentUser != nullptr) << " "
        << planner->weekLoads().size() << " " << planner->initialized();
  }
  // Visible pages are read after this holds; during a scroll the leftmost page is still changing.
  bool still() const { return screen->pager()->hasClient() && !screen->pager()->isScrolling(); }
  // Each round lets the service work, draws, checks and then waits for a frame. The check runs
  // once more after the last round, since that round's frame wait may have brought the awaited
  // state.
  bool waitFor(const std::function<bool()>& check, int rounds = 200) {
    for (int i = 0; i < rounds; ++i) {
      settle(10);
      WidgetTester::pump();
      if (check()) return true;
      test::waitForFrame(20);
    }
    return check();
  }
  // Runs a fixed number of rounds without a condition, for pictures whose state is already right
  // but whose drawing may lag behind.
  void frames(int n = 8) {
    for (int i = 0; i < n; ++i) {
      settle(10);
      WidgetTester::pump();
      test::waitForFrame(20);
    }
  }
  // Reduces the leftmost visible day to the Monday of its week, as ten characters: a page for
  // 2026-03-04 gives "2026-03-02". The result is empty when no page is visible or its date cannot
  // be parsed.
  std::string shownMonday() const {
    auto pages = screen->pager()->visiblePages();
    if (pages.empty()) return "";
    auto day = CalendarDates::parseDeliveryDate(planner->foodDays()[pages.front()]->deliveryDate);
    return day ? CalendarDates::wireText(CalendarService::getMonday(*day)).substr(0, 10) : "";
  }
  // The first card of the visible days that the predicate takes.
  DishCard* findCard(const std::function<bool(DishCard&)>& take) const {
    // Goes through the pages as the pager lists them and skips one without a column. The card
    // found still belongs to its column.
    for (int page : screen->pager()->visiblePages()) {
      if (DayColumn* column = screen->column(page)) {
        for (DishCard* card : column->cards()) {
          if (take(*card)) return card;
        }
      }
    }
    return nullptr;
  }

  // Declared before the provider, which holds a plain pointer to it, and therefore destroyed after
  // it.
  std::unique_ptr<CalendarService> planner;
  std::shared_ptr<const AppLocalizations> texts = lookupAppLocalizations("de");
  // Built from the member above it, so the two must keep this order.
  ScopedAppLocalizations catalogue{texts};
  std::shared_ptr<ServiceProvider> provider = std::make_shared<ServiceProvider>();
  // These three belong to GTK's widget tree; the destructor destroys the window alone.
  DialogHost* host = nullptr;
  CalendarScreen* screen = nullptr;
  GtkWindow* window = nullptr;
};

TEST_F(CalendarScreenSimulatorTest, PagesAWeekForwardAndOrdersWithTheButtonAndTheStepper) {
  open(760);
  const std::string firstWeek = shownMonday();
  // With an empty text the loop below would end at once and the comparison after it would pass
  // without any paging.
  ASSERT_FALSE(firstWeek.empty());
  EXPECT_TRUE(test::isDrawnPicture(
      WidgetTester::writePng(GTK_WIDGET(window), "calendar_simulator_start"), 760, 900));

  // A week forward, day by day with the header's button.
  // Each step waits for the day it leads to, standing still, before the next press.
  for (int step = 0; step < 7 && shownMonday() == firstWeek; ++step) {
    // Seven steps of one day lead into the next week from any weekday; the loop stops earlier once
    // the leftmost day has another Monday.
    const auto before = planner->currentDay().instant;
    WidgetTester::click(GTK_WIDGET(screen->nextButton()->gobj()));
    // The service's day, the pager's leftmost page and the button must all have arrived. Clicking
    // sooner could count one step twice or hit a button that is not shown.
    ASSERT_TRUE(waitFor([&] {
      auto pages = screen->pager()->visiblePages();
      return planner->currentDay().instant > before && still() && !pages.empty() &&
             pages.front() == planner->dayIndex() && screen->nextButton()->is_visible();
    }));
  }
  frames();
  ASSERT_NE(shownMonday(), firstWeek);

  // The customer may already have a cart, so the checks are relative: with 3 entries here, the
  // button must lead to 4 and the stepper to 5. A missing cart or list counts as 0.
  const std::size_t before =
      planner->cart() && planner->cart()->entries ? planner->cart()->entries->size() : 0;
  // A button with an icon stands for another state, and tapping that one need not add an entry.
  DishCard* single = findCard([](DishCard& card) {
    return card.orderButton() != nullptr && card.orderButton()->acceptsTap() &&
           card.orderButton()->icon() == 0;
  });
  ASSERT_NE(single, nullptr);
  // The id is kept because the card is looked up again after the cart has changed, when it may
  // have been built anew.
  const std::string singleId = single->cardId();
  WidgetTester::click(GTK_WIDGET(single->orderButton()->gobj()));
  ASSERT_TRUE(waitFor([&] {
    return planner->cart() && planner->cart()->entries &&
           planner->cart()->entries->size() == before + 1;
  }));

  // A stepper at 0 makes sure that ordering adds an entry instead of changing the amount of an
  // existing one.
  DishCard* multiple = findCard([](DishCard& card) {
    return card.stepper() != nullptr && card.stepper()->currentAmount() == 0;
  });
  ASSERT_NE(multiple, nullptr);
  // Two portions of one dish are one cart entry, hence before + 2 below and not before + 3.
  multiple->stepper()->increment();
  multiple->stepper()->increment();
  // The stepper holds its report back for a moment; moving the clock on lets it send both
  // increments as one amount.
  advance(600);
  ASSERT_TRUE(waitFor([&] {
    return planner->cart() && planner->cart()->entries &&
           planner->cart()->entries->size() == before + 2;
  }));
  frames();

  // The cart bar counts both, and the ordered card shows its cart mark.
  auto* bar =
      dynamic_cast<CartBar*>(Glib::wrap(WidgetTester::findByName(GTK_WIDGET(window), "cart_bar")));
  // A name that is not found, or that belongs to another widget type, ends as null here, and the
  // screen's direct children are searched instead.
  if (bar == nullptr) {
    for (Gtk::Widget* child : screen->get_children()) {
      if (auto* b = dynamic_cast<CartBar*>(child)) bar = b;
    }
  }
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->count(), static_cast<std::int64_t>(before + 2));
  DishCard* ordered = findCard([&](DishCard& card) { return card.cardId() == singleId; });
  ASSERT_NE(ordered, nullptr) << singleId << " " << shownMonday() << " "
                              << ::testing::PrintToString(screen->pager()->visiblePages()) << " "
                              << ::testing::PrintToString(screen->pager()->builtPages()) << " "
                              << CalendarDates::wireText(planner->currentDay()) << " "
                              << planner->dayIndex() << " " << planner->foodDays().size();
  ASSERT_NE(ordered->orderButton(), nullptr);
  EXPECT_TRUE(ordered->orderButton()->cartBadge());
  EXPECT_TRUE(test::isDrawnPicture(
      WidgetTester::writePng(GTK_WIDGET(window), "calendar_simulator_ordered"), 760, 900));
}

// The screen as the three tenants show it, light and dark, at the widths where the layout
// changes.
TEST_F(CalendarScreenSimulatorTest, LooksAtEveryWidthInEveryTheme) {
  open(1280);
  for (Tenant tenant : {Tenant::orv, Tenant::plattora, Tenant::vik}) {
    for (Brightness brightness : {Brightness::light, Brightness::dark}) {
      test::useTheme(brightness);
      // useTheme() is told the brightness alone, so the tenant's own theme is set after it.
      WidgetTheme::setCurrent(TenantThemes::getTheme(tenant, brightness));
      for (int width : {799, 800, 1280, 1920}) {
        WidgetTester::resize(window, width, 900);
        // A new width can change the number of days on a page, so the pager must come to rest
        // before the picture.
        ASSERT_TRUE(waitFor([&] { return still(); }));
        frames(4);
        // Tenant, width and brightness make each of the 24 names unique, for example
        // "calendar_orv_799_light".
        const std::string name = std::string("calendar_") +
                                 (tenant == Tenant::orv   ? "orv"
                                  : tenant == Tenant::vik ? "vik"
                                                          : "plattora") +
                                 "_" + std::to_string(width) + "_" +
                                 (brightness == Brightness::dark ? "dark" : "light");
        EXPECT_TRUE(
            test::isDrawnPicture(WidgetTester::writePng(GTK_WIDGET(window), name), width, 900))
            << name;
      }
    }
  }
}

}  // namespace
}  // namespace mensalo

/*
 * Runs the cart screen end to end: a real sign-in, a cart loaded from the simulator, one entry
 * swiped away and the rest ordered. The fixture wires the calendar service and the session into a
 * provider, and open() signs in, waits for the cart and its subscription, and only then builds the
 * screen. Replies arrive asynchronously, so results from the backend are awaited through shows()
 * instead of being checked straight after an action.
 */
#include <gtest/gtest.h>
#include <gtkmm/box.h>

#include "src/generated/i18n/app_localizations.h"
#include "src/provider/service_provider.h"
#include "src/screens/calendar/calendar_screen_contexts.h"
#include "src/screens/cart/cart_entry_card.h"
#include "src/screens/cart/cart_screen.h"
#include "src/services/calendar_service.h"
#include "src/widgets/animated_value.h"
#include "src/widgets/dialog_host.h"
#include "tests/services/features/simulator_fixture.h"
#include "tests/support/picture_check.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo {
namespace {

using test::WidgetTester;

// The cart screen of the demo customer against the simulator over loopback.
class CartScreenSimulatorTest : public testing::SimulatorFixture {
 public:
  // GTK and the program's theme, so that the picture shows the screen as users see it.
  static void SetUpTestSuite() { test::initComponentTests(); }

  CartScreenSimulatorTest() {
    // A process-wide switch: animated values take their final value at once. The destructor turns
    // it off again so that later tests are not affected.
    AnimatedValue::setJumpToEnd(true);
    settings->languageCode = "de";
    provider->settings = settings;
    provider->tenant = Tenant::orv;
    provider->authenticationService = &service;
    provider->calendarService = &calendar;
    calendar.setScreenContextFactory(&makeCalendarScreenContext);
  }
  ~CartScreenSimulatorTest() override {
    // The window goes first, and the screen inside it, while the calendar and provider members
    // they use are still alive. It is null when open() never ran.
    if (window) gtk_widget_destroy(GTK_WIDGET(window));
    AnimatedValue::setJumpToEnd(false);
  }

  void open() {
    signIn("10001", "Mensa-Demo-1");
    calendar.init();
    // Waits for the subscription as well as the cart, since later changes reach the screen as cart
    // events.
    EXPECT_TRUE(pumpUntil(clock, [&] { return calendar.cart() && calendar.cartSubscription(); }));
    auto* host = Gtk::manage(new DialogHost());
    ServiceProvider::install(*host, provider);
    screen = Gtk::manage(new CartScreen());
    host->add(*screen);
    window = WidgetTester::showInWindow(*host, 760, 900);
    settle();
    WidgetTester::pump();
  }
  // Waits for the screen to show a list that satisfies the check.
  bool shows(const std::function<bool(const std::vector<std::string>&)>& check) {
    // Pumps GTK before each check, so that the list is read after pending widget work and not
    // before it.
    return pumpUntil(clock, [&] {
      WidgetTester::pump();
      return check(screen->shownDishIds());
    });
  }

  CalendarService calendar{service};
  std::shared_ptr<const AppLocalizations> texts = lookupAppLocalizations("de");
  ScopedAppLocalizations catalogue{texts};
  std::shared_ptr<ServiceProvider> provider = std::make_shared<ServiceProvider>();
  CartScreen* screen = nullptr;
  GtkWindow* window = nullptr;
};

TEST_F(CartScreenSimulatorTest, RemovesAnEntryThenOrdersTheCart) {
  open();
  const auto seeded = screen->shownDishIds();
  // Two entries are the minimum: one is swiped away and at least one must remain to be ordered.
  ASSERT_GE(seeded.size(), 2u);
  EXPECT_TRUE(test::isDrawnPicture(
      WidgetTester::writePng(GTK_WIDGET(window), "cart_screen_simulator"), 760, 900));

  // Swiped away, the entry is gone at once and stays gone when the backend's cart arrives.
  CartEntryCard* card = screen->cardFor(seeded[0]);
  ASSERT_NE(card, nullptr);
  // Sixty percent of the width is far enough to count as a removal; a card 700 pixels wide is
  // dragged by 420.
  card->dragBy(card->get_allocated_width() * 0.6);
  card->endDrag();
  clock.drain();
  WidgetTester::pump();
  EXPECT_EQ(screen->shownDishIds().size(), seeded.size() - 1);
  // The ids are ignored here: the wait is for the service's own cart to shrink, because the screen
  // already hid the entry. With 3 seeded entries it ends when the cart holds 2.
  ASSERT_TRUE(shows([&](const std::vector<std::string>&) {
    return calendar.cart() && calendar.cart()->entries &&
           calendar.cart()->entries->size() == seeded.size() - 1;
  }));
  EXPECT_EQ(screen->shownDishIds().size(), seeded.size() - 1);

  WidgetTester::click(WidgetTester::findByName(GTK_WIDGET(window), "cart_order_button"));
  // The list empties only once the order has gone through the backend and the changed cart has
  // come back.
  ASSERT_TRUE(shows([&](const std::vector<std::string>& ids) { return ids.empty(); }));
  EXPECT_TRUE(screen->showsEmpty());
  EXPECT_NE(WidgetTester::findByText(GTK_WIDGET(window), "Ihr Warenkorb ist leer."), nullptr);
}

}  // namespace
}  // namespace mensalo

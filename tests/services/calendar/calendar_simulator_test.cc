/*
 * Runs the calendar service against a simulator process, so that sign-in, loading, ordering,
 * reconnecting and the meal plan download pass through a real connection. signIn connects the
 * user, attaches the event counters and then starts the calendar; the tests call the service and
 * wait with pumpUntil, because replies and topic events arrive from another process at no fixed
 * moment. A future that is ready tells that the call was answered, while the state a topic brings
 * needs a wait of its own. restart swaps the process under a signed-in client, which shows what
 * the calendar keeps and what it fetches again.
 */
#include <glib.h>
#include <gtest/gtest.h>
#include <poppler.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "mensalo/async/virtual_clock.h"
#include "mensalo/embedding/channel_names.h"
#include "mensalo/wamp/session.h"
#include "src/config/environment.h"
#include "src/services/authentication_service.h"
#include "src/services/calendar_dates.h"
#include "src/services/calendar_service.h"
#include "src/services/settings_service.h"
#include "tests/platform/wamp/pump_until.h"
#include "tests/services/calendar/calendar_fixture.h"
#include "tests/services/settings/fake_secure_storage.h"
#include "tests/simulator/simulator_process.h"
#include "tests/support/fake_channels.h"

namespace mensalo {
namespace {

// Taken from system_clock because the value has to name a calendar date: steady_clock counts from
// an arbitrary point, and the weeks computed from it would not match the simulator's.
std::int64_t realNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The calendar service of customer 10001 against the simulator program over loopback; the virtual
// clock starts at the real time, so that both sides agree on today.
class CalendarSimulatorTest : public ::testing::Test {
 protected:
  CalendarSimulatorTest() : clock(realNowMs()) {}

  // Disconnecting is asynchronous, so it is pumped to its end here, while the clock and the
  // services still exist. The list in the settings is used instead of the user member, which stays
  // null when signIn did not run.
  void TearDown() override {
    for (const auto& user : settings->users) {
      auto closed = service.disconnectClient(user);
      EXPECT_TRUE(pumpUntil(clock, [&] { return closed.isReady(); }));
    }
    // The port is set through a static function and would outlive this fixture, leaving the next
    // test pointed at a program that is gone.
    EnvironmentTenant::setLocalPort(0);
  }

  // Port and mode come first, since the connection set up afterwards depends on them. ASSERT_TRUE
  // leaves just this function, not the calling test, which is why the tests check for themselves
  // that the program started and a user exists.
  void signIn(int port) {
    EnvironmentTenant::setLocalPort(port);
    service.setMode(AppMode::local);
    user = std::make_shared<User>(
        UserArgs{.username = "10001", .password = "Mensa-Demo-1", .rememberMe = true});
    service.setupClientConnection(user, Tenant::orv, settings);
    service.authenticate(user, settings);
    ASSERT_TRUE(pumpUntil(clock, [&] {
      return user->authenticationStatus &&
             user->authenticationStatus->loginState == LoginState::loggedIn;
    }));
    // Both listeners are attached before calendar.init(), so the events of the first fetch are
    // counted too. The tests therefore compare the counters with a value taken just before an
    // action, not with fixed numbers.
    subscriptions.push_back(calendar.onCartChange().listen([this](const Cart&) { ++cartEvents; }));
    subscriptions.push_back(calendar.onFoodDaysChange().listen(
        [this](const CalendarService::FoodDayList&) { ++foodDayEvents; }));
    calendar.init();
    ASSERT_TRUE(pumpUntil(clock, [&] { return followed(); }));
  }

  // A service program with the demo customer signed in and followed.
  std::unique_ptr<test::SimulatorProcess> startSignedIn() {
    auto program = std::make_unique<test::SimulatorProcess>();
    // EXPECT instead of ASSERT, because a function that returns a value cannot use ASSERT. The
    // caller gets the program even if it failed to start and has to check started() itself.
    EXPECT_TRUE(program->started()) << program->firstLine();
    if (program->started()) signIn(program->port());
    return program;
  }

  // Kills the program, as a crash would, and starts a fresh one on its port: the client meets it
  // when it reconnects 2 s later.
  std::unique_ptr<test::SimulatorProcess> restart(std::unique_ptr<test::SimulatorProcess> first) {
    // The second program must listen on the same port, since the client goes on using the one that
    // signIn set.
    const int port = first->port();
    first->kill();
    // Waits until the loss has been noticed. Otherwise the last wait of this method could be met
    // by the old session, before any reconnection took place.
    EXPECT_TRUE(pumpUntil(clock, [&] { return !user->session; }));
    auto second = std::make_unique<test::SimulatorProcess>(port);
    EXPECT_EQ(second->port(), port);
    // The reconnect delay runs on the virtual clock, so nothing happens until it is moved. The new
    // program is already up at this point and the attempt finds it.
    clock.advance(2000);
    EXPECT_TRUE(pumpUntil(clock, [&] { return user->session && user->session->isConnected(); }));
    return second;
  }

  // Tells that a cart and both subscriptions are there, not that they belong to the current
  // session. After a restart the old ones may still satisfy it, so a test then also asks whether
  // the subscription is active.
  bool followed() const {
    return calendar.cart() && calendar.cartSubscription() && calendar.foodDayUpdateSubscription();
  }
  template <typename T>
  T await(Future<T> f) {
    EXPECT_TRUE(pumpUntil(clock, [&] { return f.isReady(); }));
    return f.value();
  }
  void await(Future<void> f) {
    EXPECT_TRUE(pumpUntil(clock, [&] { return f.isReady(); }));
    f.value();
  }

  // A dish of next week that may be ordered and is neither ordered nor in the cart.
  testing::PlanPlace freeDish() {
    // Takes the first match in plan order and skips the days before next Monday as well as dates
    // that cannot be read. The result points into the calendar's own loaded days, so the tests can
    // watch the same dish change, but it is valid only as long as those days are kept.
    auto nextMonday = CalendarService::getNextMonday(CalendarDates::today());
    for (const auto& day : calendar.foodDays()) {
      auto date = CalendarService::parseDeliveryDate(day->deliveryDate);
      if (!date || date->instant < nextMonday.instant) continue;
      for (auto& group : *day->mealsGroups) {
        for (auto& meal : *group.meals) {
          const auto& d = *meal.dish;
          // An unset flag counts as false, so a dish must say that it is orderable but need not
          // say that it is not ordered. Dishes that may be ordered several times are left out,
          // which keeps the expected cart amount at 1.
          if (d.isOrderable.value_or(false) && !d.ordered.value_or(false) &&
              !d.inCartForOrder.value_or(false) && !d.inCartForCancellation.value_or(false) &&
              !d.allowMultipleDishOrders.value_or(false)) {
            return {day.get(), &group, &meal};
          }
        }
      }
    }
    ADD_FAILURE() << "no free dish next week";
    return {};
  }
  std::size_t cartSize() const {
    // No cart and a cart without entries both give 0, so a size of 0 alone does not prove that a
    // cart was received.
    return calendar.cart() && calendar.cart()->entries ? calendar.cart()->entries->size() : 0;
  }

  // Members are built in this order and destroyed in reverse. The clock comes first so that it
  // exists before the services and outlives them.
  VirtualClock clock;
  testing::FakeSecureStorage storage;
  SettingsService settingsService;
  // Takes settingsService, as calendar takes service: neither may be moved above the member it is
  // built from.
  AuthenticationService service{settingsService};
  std::shared_ptr<Settings> settings = std::make_shared<Settings>(std::string("install-1"));
  CalendarService calendar{service};
  std::shared_ptr<testing::FakeScreenContext> context =
      std::make_shared<testing::FakeScreenContext>();
  std::shared_ptr<User> user;
  int cartEvents = 0;
  int foodDayEvents = 0;
  // Declared last, hence destroyed first: the listeners write to the counters above and must not
  // outlive them or the calendar.
  std::vector<Subscription> subscriptions;
};

TEST_F(CalendarSimulatorTest, OrdersComeBackAsEventsAndSurviveARestartOfTheService) {
  auto first = startSignedIn();
  ASSERT_TRUE(first->started() && user);
  // The simulator starts with a filled cart whose size is not fixed here, so later sizes are given
  // relative to it.
  const std::size_t seededCart = cartSize();
  EXPECT_GT(seededCart, 0u);

  await(calendar.loadWeek(user, std::nullopt, true));
  await(calendar.loadNextWeek(user));
  // Two school weeks of three meal groups; the weekends have no meals and are left out.
  ASSERT_EQ(calendar.foodDays().size(), 10u);
  ASSERT_EQ(calendar.foodDays()[0]->mealsGroups->size(), 3u);
  // On a Saturday (6) or Sunday (7) the plan has no day for today, so an empty today() is accepted
  // then and fails the test from Monday to Friday.
  ASSERT_TRUE(calendar.today() ||
              date::weekday(CalendarDates::berlinDate(CalendarDates::today())).iso_encoding() > 5);

  // Through the cart: the optimistic state first, then the backend's own by its two topics.
  auto p = freeDish();
  ASSERT_TRUE(p.meal);
  const std::string dishId = *p.dish().id;
  // Taken before the call, because the events may already arrive while its reply is awaited.
  int cartsBefore = cartEvents;
  int daysBefore = foodDayEvents;
  context->record->cartHint = false;
  EXPECT_TRUE(await(calendar.toggleOrder(context, *p.day, *p.group, *p.meal)));
  ASSERT_TRUE(
      pumpUntil(clock, [&] { return cartEvents > cartsBefore && foodDayEvents > daysBefore; }));
  EXPECT_EQ(p.dish().inCartForOrder, true);
  EXPECT_EQ(p.dish().cartAmount, 1);
  EXPECT_EQ(cartSize(), seededCart + 1);

  // Ordering the cart books it.
  cartsBefore = cartEvents;
  EXPECT_TRUE(await(calendar.orderCallerCart(context)));
  // Cart and dishes are reported by separate topics. Two waits on the resulting state, one after
  // the other, hold whichever topic comes first.
  ASSERT_TRUE(pumpUntil(clock, [&] { return cartEvents > cartsBefore && cartSize() == 0; }));
  ASSERT_TRUE(pumpUntil(clock, [&] { return p.dish().ordered.value_or(false); }));
  EXPECT_EQ(p.dish().inCartForOrder, false);
  // The whole list is compared, so this also proves that putting the dish in the cart showed no
  // message.
  EXPECT_EQ(context->shown,
            (std::vector<std::string>{
                "info: Die Bestellung des Warenkorbs wurde erfolgreich durchgeführt."}));

  // Directly: the cancellation is booked at once.
  context->record->orderWithoutCart = true;
  // The same call as before now cancels, because the dish is ordered by this time.
  EXPECT_TRUE(await(calendar.toggleOrder(context, *p.day, *p.group, *p.meal)));
  ASSERT_TRUE(pumpUntil(clock, [&] { return p.dish().isCancelable == false; }));
  EXPECT_EQ(p.dish().ordered, false);
  EXPECT_EQ(p.dish().canceled, true);

  // The service goes down and comes back: the weeks stay, the cart is fetched anew.
  auto second = restart(std::move(first));
  ASSERT_TRUE(user->session && user->session->isConnected());
  // The fresh program knows nothing of the earlier booking, so the cart returns to its seeded
  // size. isActive() is needed since a subscription left from the lost session would satisfy
  // followed().
  ASSERT_TRUE(pumpUntil(clock, [&] {
    return followed() && cartSize() == seededCart &&
           calendar.cartSubscription()->subscription->isActive();
  }));
  EXPECT_EQ(calendar.foodDays().size(), 10u);

  // The new session's topics reach the loaded dishes.
  context->record->orderWithoutCart = false;
  daysBefore = foodDayEvents;
  // Chosen anew instead of reusing the earlier place, whose dish was canceled and may no longer be
  // orderable.
  auto again = freeDish();
  EXPECT_TRUE(await(calendar.toggleOrder(context, *again.day, *again.group, *again.meal)));
  ASSERT_TRUE(pumpUntil(clock, [&] { return foodDayEvents > daysBefore; }));
  EXPECT_EQ(again.dish().inCartForOrder, true);
  EXPECT_NE(*again.dish().id, "");
}

// The service comes back afresh, with another cart than the one the calendar last saw: once the
// connection is back the calendar marks what that cart holds, without an empty plan on the way,
// and after that cart is ordered no loaded dish is left marked.
TEST_F(CalendarSimulatorTest, ARestartedServiceWithAnotherCartIsWhatTheCalendarShows) {
  auto first = startSignedIn();
  ASSERT_TRUE(first->started() && user);
  const std::size_t seededCart = cartSize();
  await(calendar.loadWeek(user, std::nullopt, true));
  await(calendar.loadNextWeek(user));
  ASSERT_EQ(calendar.foodDays().size(), 10u);
  context->record->cartHint = false;
  std::vector<std::string> ours;
  // The second turn finds another dish because freeDish passes over those in the cart. This relies
  // on toggleOrder having marked the first one by the time its future is ready.
  for (int i = 0; i < 2; ++i) {
    auto p = freeDish();
    ASSERT_TRUE(p.meal);
    ours.push_back(*p.dish().id);
    EXPECT_TRUE(await(calendar.toggleOrder(context, *p.day, *p.group, *p.meal)));
  }
  ASSERT_TRUE(pumpUntil(clock, [&] { return cartSize() == seededCart + 2; }));
  // In the cart, the calendar's days: which dishes they mark.
  auto marked = [&] {
    std::vector<std::string> ids;
    for (const auto& day : calendar.foodDays()) {
      for (const auto& group : *day->mealsGroups) {
        for (const auto& meal : *group.meals) {
          if (meal.dish && (meal.dish->inCartForOrder.value_or(false) ||
                            meal.dish->inCartForCancellation.value_or(false))) {
            ids.push_back(*meal.dish->id);
          }
        }
      }
    }
    // Sorted so that the list can be compared with that of inCart and searched with binary_search.
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  // The counterpart of marked: the ids that the cart says should be marked, worked out from its
  // entries without looking at the days.
  auto inCart = [&] {
    std::vector<std::string> ids;
    if (calendar.cart() && calendar.cart()->entries) {
      for (const auto& entry : *calendar.cart()->entries) {
        // Only the loaded weeks' dishes can be marked.
        auto day =
            TZDateTime::fromMillisecondsSinceEpoch(entry.deliveryDate.value_or(0), berlinZone());
        // The range runs from this Monday up to, but not including, the Monday after next. If
        // today is Wednesday 4 March 2026, that is 2 March to 15 March. An entry without a date
        // becomes 1970 through value_or(0) and is left out.
        if (day.instant >= CalendarService::getMonday(CalendarDates::today()).instant &&
            day.instant <
                CalendarDates::addDays(CalendarService::getNextMonday(CalendarDates::today()), 7)
                    .instant) {
          ids.push_back(entry.dishId.value_or(""));
        }
      }
    }
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  const std::vector<std::string> before = marked();
  // Makes sure that both dishes were marked before the restart; without this, their absence
  // afterwards would prove nothing.
  for (const std::string& id : ours)
    EXPECT_TRUE(std::binary_search(before.begin(), before.end(), id)) << id;
  std::vector<std::size_t> shownDays;
  // Attached after the setup, so it records just what the restart causes: the number of days in
  // each event, where 0 would be an empty plan.
  Subscription shown = calendar.onFoodDaysChange().listen(
      [&](const CalendarService::FoodDayList& days) { shownDays.push_back(days.size()); });

  auto second = restart(std::move(first));
  ASSERT_TRUE(user->session && user->session->isConnected());
  ASSERT_TRUE(pumpUntil(clock,
                        [&] {
                          // The cart held two entries more before, so its size tells the new cart
                          // from the old. Cart and days arrive separately, and the marks have to
                          // be compared too, or the wait could end between the two.
                          return followed() && cartSize() == seededCart && !shownDays.empty() &&
                                 marked() == inCart();
                        }))
      << ::testing::PrintToString(marked()) << " " << ::testing::PrintToString(inCart());
  const std::vector<std::string> after = marked();
  for (const std::string& id : ours)
    EXPECT_FALSE(std::binary_search(after.begin(), after.end(), id)) << id;
  EXPECT_EQ(std::count(shownDays.begin(), shownDays.end(), 0u), 0);
  EXPECT_EQ(calendar.foodDays().size(), 10u);

  // Ordering that cart leaves nothing marked in the days it touched.
  ASSERT_GT(seededCart, 0u);
  // The size check above gives this its meaning: with an empty seeded cart the wait below would be
  // true from the start.
  EXPECT_TRUE(await(calendar.orderCallerCart(context)));
  ASSERT_TRUE(pumpUntil(clock, [&] { return cartSize() == 0 && marked().empty(); }))
      << ::testing::PrintToString(marked());
}

TEST_F(CalendarSimulatorTest, FoodPropertiesAndTheMealPlanPdf) {
  test::SimulatorProcess program;
  ASSERT_TRUE(program.started()) << program.firstLine();
  signIn(program.port());
  await(calendar.loadWeek(user));
  ASSERT_FALSE(calendar.foodDays().empty());
  // Portion weights come in kilograms, and a group's mark as a picture with its explanation.
  bool markSeen = false;
  bool spaghettiSeen = false;
  for (const auto& day : calendar.foodDays()) {
    // value_or yields copies here, which is enough for reading and treats a missing list as an
    // empty one.
    for (const auto& mealGroup : day->mealsGroups.value_or(std::vector<MealGroup>{})) {
      for (const auto& meal : mealGroup.meals.value_or(std::vector<Meal>{})) {
        if (!meal.dish) continue;
        // A portion of 350 g must read 0.35; a weight left in grams would break the upper bound.
        if (meal.dish->dishWeight) {
          EXPECT_GT(*meal.dish->dishWeight, 0);
          EXPECT_LT(*meal.dish->dishWeight, 2);
        }
        if (!meal.dish->dishDescription) continue;
        std::string shown;
        for (const auto& section : meal.dish->dishDescription->textSections) {
          // Superscript sections are the marks and are kept out of the text. A mark counts if it
          // has both a tooltip and an embedded PNG; rfind with position 0 tests for the prefix,
          // and |= keeps a hit from an earlier section.
          if (!section.superscript.value_or(false)) shown += section.text.value_or("");
          markSeen |= section.superscript.value_or(false) &&
                      !section.tooltip.value_or("").empty() &&
                      section.iconDataUrl.value_or("").rfind("data:image/png;base64,", 0) == 0;
        }
        // The parts read as one text, as the rich text shows them.
        if (meal.dish->name == "Spaghetti Bolognese") {
          spaghettiSeen = true;
          EXPECT_EQ(shown, "Spaghetti mit Rinderhackfleisch-Tomatensoße und Reibekäse");
        }
      }
    }
  }
  // The checks inside the loops say nothing if no dish reaches them, so both flags must have been
  // set.
  EXPECT_TRUE(markSeen);
  EXPECT_TRUE(spaghettiSeen);
  // References into the calendar's own days, unlike the copies above: the load writes into this
  // very dish, and the PDF is later searched for its name.
  auto& group = (*calendar.foodDays()[0]->mealsGroups)[0];
  auto& dish = *(*group.meals)[0].dish;
  const auto ordered = dish.ordered;
  await(calendar.loadClientFoodPropertiesIntoDish(context, dish));
  EXPECT_EQ(dish.hasLoadedFoodProperties, true);
  ASSERT_TRUE(dish.nutritions && dish.carbsValues && dish.componentAllergens);
  EXPECT_FALSE(dish.nutritions->empty());
  EXPECT_TRUE(dish.co2Per100g && dish.dishWeight);
  EXPECT_EQ(dish.ordered, ordered);
  EXPECT_TRUE(context->shown.empty());

  // An array and not a pointer to a literal, because g_mkdtemp replaces the X characters in place.
  char pattern[] = "/tmp/meal_plan_simulator_XXXXXX";
  std::filesystem::path dir = g_mkdtemp(pattern);
  test::FakeChannels channels;
  channels.onSuccess(embedding::channels::kFileSelector, "getSavePath",
                     (dir / "plan.pdf").string());
  auto monday = CalendarService::getMonday(CalendarDates::today());
  EXPECT_TRUE(await(calendar.downloadMealPlanPdf(context, monday, group)));
  auto calls = channels.callsTo(embedding::channels::kFileSelector, "getSavePath");
  ASSERT_EQ(calls.size(), 1u);
  // The week number comes from the same function as the service uses, so the test holds in any
  // week; fixed numbers are checked in the MealPlanFileName test.
  EXPECT_EQ(calls[0].arguments["suggestedName"],
            "Speiseplan-Woche-KW-" + std::to_string(CalendarService::isoWeekNumber(monday)) +
                "-Menü 1.pdf");

  // A real PDF: one page that names the meal group and the week's dishes.
  std::ifstream in(dir / "plan.pdf", std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  GError* error = nullptr;
  // g_bytes_new copies the buffer and the document keeps its own reference, so this one can be
  // released right after opening.
  GBytes* data = g_bytes_new(bytes.data(), bytes.size());
  PopplerDocument* document = poppler_document_new_from_bytes(data, nullptr, &error);
  g_bytes_unref(data);
  ASSERT_NE(document, nullptr) << (error ? error->message : "");
  EXPECT_EQ(poppler_document_get_n_pages(document), 1);
  PopplerPage* page = poppler_document_get_page(document, 0);
  gchar* text = poppler_page_get_text(page);
  // The text may be null, from which a std::string must not be built. It is copied before g_free,
  // and the page is released before its document.
  std::string shown = text != nullptr ? text : "";
  g_free(text);
  g_object_unref(page);
  g_object_unref(document);
  EXPECT_NE(shown.find("Speiseplan Menü 1"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Montag"), std::string::npos) << shown;
  EXPECT_NE(shown.find(*dish.name), std::string::npos) << shown;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace mensalo

/*
 * Checks the cart, food property and meal plan calls of the calendar service against a scripted
 * backend. A test first sets what the backend will answer, through fields such as failing,
 * foodProperties and weekFor or a handler given to answer, then makes the call and drains the
 * virtual clock, which carries the exchange to its end. What was sent is read from the recorded
 * calls, what the user saw from context->shown. Several tests run a table of cases on one fixture,
 * so each loop has to undo what a case changed before the next one starts.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "mensalo/embedding/channel_names.h"
#include "mensalo/wamp/binary_payload.h"
#include "tests/services/calendar/calendar_fixture.h"
#include "tests/support/fake_channels.h"

namespace mensalo {
namespace {

using testing::berlinDay;
using testing::CalendarFixture;
using Strings = std::vector<std::string>;

class CartOperationsTest : public CalendarFixture {
 protected:
  // Every test starts signed in, with the week of Monday 2 March 2026 loaded and the German texts
  // in place. Answers that a test scripts later do not affect this first load.
  CartOperationsTest() {
    signInAndFollow();
    auto f = calendar.loadWeek(customer, thisMonday);
    clock.drain();
    context->catalogue = lookupAppLocalizations("de");
  }

  // One drain has to be enough, as nothing here waits for another process. A future that is not
  // ready afterwards means that a reply is missing or held back.
  template <typename T>
  T await(Future<T> f) {
    clock.drain();
    EXPECT_TRUE(f.isReady());
    return f.value();
  }
  void await(Future<void> f) {
    clock.drain();
    EXPECT_TRUE(f.isReady());
    f.value();
  }
};

TEST_F(CartOperationsTest, OrderingTheCartAnswersWhetherItWasTaken) {
  struct Case {
    const char* name;
    std::function<void()> setUp;
    bool ordered;
    Strings shown;
  };
  // The order matters: the loop restores isMounted, failing and shown, but not the session, so the
  // case that drops it must stay last. With the screen closed the result is still true, since the
  // order was taken, and just the message is left out.
  const std::vector<Case> cases = {
      {"taken",
       [] {},
       true,
       {"info: Die Bestellung des Warenkorbs wurde erfolgreich durchgeführt."}},
      {"the screen was closed meanwhile", [&] { context->isMounted = false; }, true, {}},
      {"refused with the backend's message",
       [&] {
         // The object holds the fields of the error reply. With a userMessage that text is shown
         // alone; an empty object leads to the service's own wording.
         failing["order.caller.cart"] = {{"userMessage", "Guthaben reicht nicht."}};
       },
       false,
       {"error: Guthaben reicht nicht."}},
      {"refused without a message",
       [&] { failing["order.caller.cart"] = Json::object(); },
       false,
       {"error: Die Bestellung konnte nicht aufgegeben werden."}},
      // While the connection is restored: what failed, and why.
      {"no session",
       [&] { customer->session.reset(); },
       false,
       {"error: Die Bestellung konnte nicht aufgegeben werden. Der Server ist derzeit nicht "
        "erreichbar. Bitte versuchen Sie es später erneut."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.setUp();
    EXPECT_EQ(await(calendar.orderCallerCart(context)), c.ordered);
    EXPECT_EQ(context->shown, c.shown);
    context->shown.clear();
    context->isMounted = true;
    failing.clear();
  }
  // The calls of all cases gather in one list; its first entry belongs to the case that succeeded.
  ASSERT_FALSE(orderCalls.empty());
  EXPECT_EQ(orderCalls[0].second, (Json{{"device", "app"}}));
}

// An order of the cart leaves the loaded weeks it touched as the backend now holds them: the
// days of its entries, and a day still marked from a cart that changed while the connection was
// lost, which no event of the backend would put right. Weeks not loaded are not fetched.
TEST_F(CartOperationsTest, AfterTheCartIsOrderedTheDaysItTouchedAreCurrent) {
  // Starting from 2 March, next Monday is 9 March and the Wednesday after it 11 March, the date
  // used in the dish ids below.
  const TZDateTime nextMonday = CalendarService::getNextMonday(thisMonday);
  const TZDateTime nextWednesday = CalendarDates::addDays(nextMonday, 2);
  bool ordered = false;
  // Answers each week request by the current value of ordered, which is captured by reference.
  // Before the order the dish of 2 March is marked as in the cart; afterwards that mark is gone
  // and the dish of 11 March is ordered.
  weekFor = [&](const TZDateTime& monday) {
    Json week = testing::weekMap(monday);
    if (monday.instant == thisMonday.instant && !ordered) {
      week["foodDays"][0]["mealsGroups"][0]["meals"][0]["dish"]["inCartForOrder"] = true;
    }
    if (monday.instant == nextMonday.instant && ordered) {
      week["foodDays"][2]["mealsGroups"][0]["meals"][0]["dish"]["ordered"] = true;
    }
    return week;
  };
  // The constructor loaded this week before weekFor was set, so it is loaded again to bring in the
  // mark.
  await(calendar.loadWeek(customer, thisMonday, true));
  await(calendar.loadWeek(customer, nextMonday));
  ASSERT_EQ(loadedWeeks(), (Strings{"2026-03-02", "2026-03-09"}));
  // 9 March plus 21 days is 30 March, in a week that is not loaded.
  const std::int64_t later = CalendarDates::addDays(nextMonday, 21).millisecondsSinceEpoch();
  // The cart names 11 March and 30 March but not 2 March, so the mark on 2 March has no entry
  // behind it. The check after the drain shows that the cart event by itself does not remove it.
  router->publish(
      "mensalo.changed.caller.cart",
      Json::array(
          {{{"entries", Json::array({{{"dishId", "2026-03-11/g1/m1"},
                                      {"deliveryDate", nextWednesday.millisecondsSinceEpoch()}},
                                     {{"dishId", "later"}, {"deliveryDate", later}}})}}}));
  clock.drain();
  ASSERT_TRUE(place("2026-03-02", "g1", "m1").dish().inCartForOrder.value_or(false));
  record();
  // Emptied after the setup, so that the list holds just the weeks fetched because of the order.
  foodPlanRequests.clear();
  ordered = true;

  EXPECT_TRUE(await(calendar.orderCallerCart(context)));
  EXPECT_FALSE(place("2026-03-02", "g1", "m1").dish().inCartForOrder.value_or(false));
  EXPECT_TRUE(place("2026-03-11", "g1", "m1").dish().ordered.value_or(false));
  // Requests are cut to their date, and sorted because the order of the two fetches is no part of
  // the rule. The week of 30 March must not appear, although the cart had an entry there.
  Strings requested;
  for (const auto& r : foodPlanRequests)
    requested.push_back(r.substr(0, 10));
  std::sort(requested.begin(), requested.end());
  EXPECT_EQ(requested, (Strings{"2026-03-02", "2026-03-09"}));
  EXPECT_EQ(loadedWeeks(), (Strings{"2026-03-02", "2026-03-09"}));
  // Both weeks are announced together, in one event with all 12 days; an event per week would show
  // a half-updated plan in between.
  EXPECT_EQ(foodDayEvents, std::vector<std::size_t>{12});
}

TEST_F(CartOperationsTest, ClearingAndRemovingShowOnlyFailures) {
  await(calendar.clearCallerCart(context));
  EXPECT_TRUE(await(calendar.removeCallerCartEntry(context, "dish-1")));
  EXPECT_TRUE(context->shown.empty());
  EXPECT_EQ(orderProcedures(), (Strings{"clear.caller.cart", "remove.caller.cart.entry"}));
  EXPECT_EQ(orderCalls[1].second, (Json{{"dishId", "dish-1"}}));

  // Error replies without a userMessage, so the texts expected below are the service's own.
  failing["clear.caller.cart"] = Json::object();
  failing["remove.caller.cart.entry"] = Json::object();
  await(calendar.clearCallerCart(context));
  EXPECT_FALSE(await(calendar.removeCallerCartEntry(context, "dish-1")));
  // An entry without dish id is never sent.
  EXPECT_FALSE(await(calendar.removeCallerCartEntry(context, "")));
  // Two calls that succeeded and two that failed. The empty dish id adds a message but no call.
  EXPECT_EQ(orderCalls.size(), 4u);
  EXPECT_EQ(context->shown,
            (Strings{"error: Der Warenkorb konnte nicht geleert werden.",
                     "error: Das Löschen des Warenkorbeintrags ist fehlgeschlagen",
                     "error: Das Löschen des Warenkorbeintrags ist fehlgeschlagen"}));
}

TEST_F(CartOperationsTest, WithoutCatalogueTheGermanTextsAreShown) {
  // Without a catalogue the service has to fall back to built-in German texts, both for the
  // failure and for the reason added to it.
  context->catalogue = nullptr;
  customer->session.reset();
  await(calendar.clearCallerCart(context));
  EXPECT_EQ(context->shown, Strings{"error: Der Warenkorb konnte nicht geleert werden. Der Server "
                                    "ist derzeit nicht erreichbar. Bitte versuchen Sie es später "
                                    "erneut."});
}

// ---- food properties ----

TEST_F(CartOperationsTest, OneFoodPropertyLoadPerDishAndTheOrderStateStays) {
  // The order state is set on the loaded dish itself, and the reply scripted below contradicts it,
  // so a field taken over by mistake would show.
  auto& dish = place("2026-03-02", "g1", "m1").dish();
  dish.ordered = true;
  dish.inCartForCancellation = true;
  dish.cartAmount = 1;
  dish.amount = 1;
  foodProperties = {
      {"ordered", false},  {"canceled", true}, {"inCartForCancellation", false},
      {"cartAmount", 0},   {"amount", 0},      {"allergens", Json::array({{{"name", "Gluten"}}})},
      {"co2Per100g", 0.4}, {"dishWeight", 300}};
  // The reply is held so that the second call comes while the first is still running. The two must
  // share one request, and both futures complete when it is released.
  holdReplies = true;
  auto first = calendar.loadClientFoodPropertiesIntoDish(context, dish);
  auto second = calendar.loadClientFoodPropertiesIntoDish(context, dish);
  clock.drain();
  EXPECT_EQ(dish.loadingFoodProperties, true);
  EXPECT_EQ(orderCalls.size(), 1u);
  EXPECT_EQ(orderCalls[0].second, (Json{{"dishId", "2026-03-02/g1/m1"}}));
  release();
  EXPECT_TRUE(first.isReady() && second.isReady());
  EXPECT_EQ(dish.ordered, true);
  // Asks whether the optional is set, not what it holds: canceled was unset before the load and
  // must stay so, although the reply says true.
  EXPECT_FALSE(dish.canceled);
  EXPECT_EQ(dish.inCartForCancellation, true);
  EXPECT_EQ(dish.cartAmount, 1);
  EXPECT_EQ(dish.amount, 1);
  ASSERT_TRUE(dish.allergens);
  EXPECT_EQ(dish.allergens->at(0).name, "Gluten");
  EXPECT_DOUBLE_EQ(*dish.dishWeight, 300.0);
  EXPECT_EQ(dish.hasLoadedFoodProperties, true);
  EXPECT_EQ(dish.hasLoadedComponentFoodProperties, true);
  EXPECT_EQ(dish.loadingFoodProperties, false);
  // The entry of a running load must go once it ends, or a later call for this dish would join a
  // load that is already over.
  EXPECT_TRUE(calendar.foodPropertyLoads().empty());
}

TEST_F(CartOperationsTest, AFailedFoodPropertyLoadLeavesTheDishToBeLoadedAgain) {
  // The default text serves the cases that give no reason; the case without a session overrides
  // it, since its message also says that the server cannot be reached.
  struct Case {
    const char* name;
    std::function<void()> setUp;
    std::string shown = "error: Fehler beim Laden der Speisenmerkmale!";
  };
  const std::vector<Case> cases = {
      {"error reply", [&] { failing["get.client.food.properties.from.dish"] = Json::object(); }},
      {"no session", [&] { customer->session.reset(); },
       "error: Fehler beim Laden der Speisenmerkmale! Der Server ist derzeit nicht erreichbar. "
       "Bitte versuchen Sie es später erneut."},
      // The order fields are merged before the list fails to read: they are put back.
      {"unreadable reply",
       [&] {
         // Both order fields are the opposite of what the dish holds, and allergens is a text
         // where a list is expected, so reading fails partway and the old values must return.
         foodProperties = {{"ordered", false}, {"inCartForOrder", true}, {"allergens", "none"}};
       }},
  };
  // Each case starts signed in: the one without session gives it back.
  const auto session = customer->session;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    customer->session = session;
    failing.clear();
    // The same dish serves every case, which works because a failed load leaves it unloaded; had
    // one case marked it as loaded, the next would not test a load.
    auto& dish = place("2026-03-02", "g1", "m2").dish();
    dish.ordered = true;
    dish.inCartForOrder = false;
    c.setUp();
    // Shown here and failed to the caller, who then opens no information dialog.
    auto loaded = calendar.loadClientFoodPropertiesIntoDish(context, dish);
    clock.drain();
    // await is not used here, because it would call value() on a future that is expected to have
    // failed.
    ASSERT_TRUE(loaded.isReady());
    EXPECT_TRUE(loaded.hasError());
    EXPECT_FALSE(dish.hasLoadedFoodProperties.value_or(false));
    EXPECT_FALSE(dish.hasLoadedComponentFoodProperties.value_or(false));
    EXPECT_EQ(dish.loadingFoodProperties, false);
    EXPECT_EQ(dish.ordered, true);
    EXPECT_EQ(dish.inCartForOrder, false);
    EXPECT_EQ(context->shown, Strings{c.shown});
    context->shown.clear();
  }
}

TEST_F(CartOperationsTest, AReplyWithoutAMapStillMarksTheDishLoaded) {
  // A reply without arguments is a valid answer with nothing to merge, not a failure.
  answer("get.client.food.properties.from.dish", [](const Ctx&, Reply r) { r->result(); });
  auto& dish = place("2026-03-02", "g2", "m1").dish();
  await(calendar.loadClientFoodPropertiesIntoDish(context, dish));
  EXPECT_EQ(dish.hasLoadedFoodProperties, true);
  EXPECT_TRUE(context->shown.empty());
}

// ---- meal plan ----

TEST(MealPlanFileName, WeekNumberAndSafeMealGroupSegment) {
  struct Case {
    std::optional<std::string> name;
    std::optional<std::string> description;
    TZDateTime monday;
    const char* expected;
  };
  // The name is used first, then the description, then the word Speiseplan. Each forbidden
  // character becomes one dash, so "3/4: Was? *" gives "3-4- Was- -", while control characters are
  // dropped without a dash. A name of which just dashes and blanks would remain counts as missing.
  // Monday 2 March 2026 is in week 10, as its Thursday, 5 March, is day 64 of the year.
  const std::vector<Case> cases = {
      {"Linie 1", std::nullopt, berlinDay(2026, 3, 2), "Speiseplan-Woche-KW-10-Linie 1.pdf"},
      // A Monday 29 December followed by a Thursday 1 January is in week 1.
      {"Linie 1", std::nullopt, berlinDay(2025, 12, 29), "Speiseplan-Woche-KW-1-Linie 1.pdf"},
      {"Klasse 3/4: Was? *", std::nullopt, berlinDay(2026, 3, 2),
       "Speiseplan-Woche-KW-10-Klasse 3-4- Was- -.pdf"},
      {" / : ? ", std::nullopt, berlinDay(2026, 3, 2), "Speiseplan-Woche-KW-10-Speiseplan.pdf"},
      {std::nullopt, "Vegetarisch", berlinDay(2026, 3, 2),
       "Speiseplan-Woche-KW-10-Vegetarisch.pdf"},
      {std::nullopt, std::nullopt, berlinDay(2026, 3, 2), "Speiseplan-Woche-KW-10-Speiseplan.pdf"},
      {"a<b>c\"d\\e|f", std::nullopt, berlinDay(2026, 3, 2),
       "Speiseplan-Woche-KW-10-a-b-c-d-e-f.pdf"},
      // Control characters never reach a file name.
      {"Linie\n2\t\x7f", std::nullopt, berlinDay(2026, 3, 2), "Speiseplan-Woche-KW-10-Linie2.pdf"},
  };
  for (const auto& c : cases) {
    MealGroup group;
    group.name = c.name;
    group.description = c.description;
    EXPECT_EQ(CalendarService::mealPlanFileName(c.monday, group), c.expected);
  }
}

class MealPlanDownloadTest : public CartOperationsTest {
 protected:
  // The handler captures this and reads pdfFails and pdf when a request arrives, so a test can
  // change them after construction.
  MealPlanDownloadTest() {
    char pattern[] = "/tmp/meal_plan_test_XXXXXX";
    dir = g_mkdtemp(pattern);
    answer("get.caller.meal.plan.pdf", [this](const Ctx& c, Reply r) {
      // Recorded before the outcome is chosen, so a refused request is counted as well.
      pdfRequests.push_back(c.kwargs);
      if (pdfFails) {
        r->error("mensalo.error.pdf", Json::array(),
                 {{"userMessage", "Kein Plan für diese Woche."}});
      } else {
        r->resultPayload(pdf);
      }
    });
    group.mealGroupId = "g1";
    group.name = "Linie 1";
  }
  // Removed in the destructor, so the folder also goes when an ASSERT ends the test early.
  ~MealPlanDownloadTest() override { std::filesystem::remove_all(dir); }

  std::filesystem::path dir;
  test::FakeChannels channels;
  MealGroup group;
  // A header line is enough, because these tests compare bytes and do not open the document.
  wamp::Bytes pdf = {'%', 'P', 'D', 'F', '-', '1', '.', '4', '\n'};
  std::vector<Json> pdfRequests;
  bool pdfFails = false;
};

TEST_F(MealPlanDownloadTest, SavesTheWeeksPlanWhereTheUserChooses) {
  auto target = dir / "plan.pdf";
  channels.onSuccess(embedding::channels::kFileSelector, "getSavePath", target.string());
  EXPECT_TRUE(await(calendar.downloadMealPlanPdf(context, thisMonday, group)));
  ASSERT_EQ(pdfRequests.size(), 1u);
  // The Monday is sent as midnight in Berlin with its offset, +0100 in winter.
  EXPECT_EQ(pdfRequests[0],
            (Json{{"monday", "2026-03-02T00:00:00.000+0100"}, {"mealGroupId", "g1"}}));
  auto calls = channels.callsTo(embedding::channels::kFileSelector, "getSavePath");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].arguments["suggestedName"], "Speiseplan-Woche-KW-10-Linie 1.pdf");
  std::ifstream in(target, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            std::string(pdf.begin(), pdf.end()));
  // The message names the file alone, not the path to it.
  EXPECT_EQ(context->shown,
            Strings{"info: Die Datei wurde erfolgreich unter „plan.pdf“ gespeichert"});
}

TEST_F(MealPlanDownloadTest, ACancelledSaveIsNoFailure) {
  // A null answer from the file selector stands for a cancelled dialog: the call gives false, but
  // there is no message and no file.
  channels.onSuccess(embedding::channels::kFileSelector, "getSavePath", nullptr);
  EXPECT_FALSE(await(calendar.downloadMealPlanPdf(context, thisMonday, group)));
  EXPECT_TRUE(context->shown.empty());
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(MealPlanDownloadTest, FailuresAreWordedForTheMealPlan) {
  struct Case {
    const char* name;
    std::function<void()> setUp;
    const char* shown;
    std::size_t requests;
  };
  // The count in each row tells how far the call got: without a user or a group id the backend is
  // not asked at all, while the last two cases fail after the request.
  const std::vector<Case> cases = {
      {"nobody signed in", [&] { service.currentUser = nullptr; },
       "error: Der Speiseplan konnte nicht heruntergeladen werden. Der Download ist nicht "
       "autorisiert. Bitte melden Sie sich erneut an und versuchen Sie es wieder.",
       0},
      {"no meal group id",
       [&] {
         // Both ids have to go, since the group's id takes the place of a missing mealGroupId.
         group.mealGroupId.reset();
         group.id.reset();
       },
       "error: Der Speiseplan konnte nicht heruntergeladen werden.", 0},
      {"the backend refuses", [&] { pdfFails = true; },
       "error: Der Speiseplan konnte nicht heruntergeladen werden. Kein Plan für diese Woche.", 1},
      {"the folder is gone",
       [&] {
         // The folder "missing" is not created by anyone, so writing the file has to fail although
         // the plan itself arrived.
         channels.onSuccess(embedding::channels::kFileSelector, "getSavePath",
                            (dir / "missing" / "plan.pdf").string());
       },
       "error: Der Speiseplan konnte nicht heruntergeladen werden. Der ausgewählte Speicherort "
       "ist nicht verfügbar. Bitte wählen Sie einen Ordner auf diesem Gerät und versuchen Sie es "
       "erneut.",
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Kept before setUp runs, because the first case signs the user out; it is put back at the end
    // of each turn, together with the group id and pdfFails.
    auto user = service.currentUser;
    pdfRequests.clear();
    context->shown.clear();
    c.setUp();
    EXPECT_FALSE(await(calendar.downloadMealPlanPdf(context, thisMonday, group)));
    EXPECT_EQ(context->shown, Strings{c.shown});
    EXPECT_EQ(pdfRequests.size(), c.requests);
    service.currentUser = user;
    group.mealGroupId = "g1";
    pdfFails = false;
  }
}

TEST_F(MealPlanDownloadTest, AGroupWithoutMealGroupIdUsesItsId) {
  // The save is cancelled because just the request matters here: the plan is requested even when
  // no file is written.
  channels.onSuccess(embedding::channels::kFileSelector, "getSavePath", nullptr);
  group.mealGroupId.reset();
  group.id = "group-1";
  await(calendar.downloadMealPlanPdf(context, thisMonday, group));
  ASSERT_EQ(pdfRequests.size(), 1u);
  EXPECT_EQ(pdfRequests[0]["mealGroupId"], "group-1");
}

}  // namespace
}  // namespace mensalo

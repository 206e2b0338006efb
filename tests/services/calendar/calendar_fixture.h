#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mensalo/wamp/errors.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/settings.h"
#include "src/services/calendar_dates.h"
#include "src/services/calendar_screen_context.h"
#include "src/services/calendar_service.h"
#include "src/services/error_text.h"
#include "tests/services/auth/auth_fixture.h"

namespace mensalo::testing {

inline TZDateTime berlinDay(int y, unsigned m, unsigned d) {
  return CalendarDates::startOfBerlinDay(date::year(y) / m / d);
}

inline std::string wire(const TZDateTime& day) {
  return CalendarDates::wireText(day);
}

// The wire text of the day `offset` days after the Monday.
inline std::string dayText(const TZDateTime& monday, int offset) {
  return wire(CalendarDates::addDays(monday, offset));
}

// A dish of the plan: id "<yyyy-mm-dd>/<group>/<meal>" unless given.
inline Json dishJson(const std::string& id, Json extra = Json::object()) {
  Json dish = {{"id", id},
               {"name", "Gericht " + id},
               {"isOrderable", true},
               {"isCancelable", true},
               {"ordered", false},
               {"amount", 0}};
  for (auto& [key, value] : extra.items())
    dish[key] = value;
  return dish;
}

// A day with `groups` meal groups "g1".. of two meals "m1", "m2" each.
inline Json dayJson(const TZDateTime& day, int groups = 2) {
  std::string date = wire(day).substr(0, 10);
  Json mealGroups = Json::array();
  for (int g = 1; g <= groups; ++g) {
    Json meals = Json::array();
    for (int m = 1; m <= 2; ++m) {
      std::string id = date + "/g" + std::to_string(g) + "/m" + std::to_string(m);
      meals.push_back({{"id", "meal-" + id},
                       {"mealId", "m" + std::to_string(m)},
                       {"name", "Menü " + std::to_string(m)},
                       {"dish", dishJson(id)}});
    }
    mealGroups.push_back({{"id", "group-" + std::to_string(g)},
                          {"mealGroupId", "g" + std::to_string(g)},
                          {"name", "Linie " + std::to_string(g)},
                          {"meals", meals}});
  }
  return {{"deliveryDate", wire(day)}, {"mealsGroups", mealGroups}};
}

// Monday to Friday with meals, Saturday with meals, Sunday without any.
inline Json weekMap(const TZDateTime& monday) {
  Json days = Json::array();
  for (int i = 0; i < 6; ++i)
    days.push_back(dayJson(CalendarDates::addDays(monday, i)));
  days.push_back({{"deliveryDate", dayText(monday, 6)}, {"mealsGroups", Json::array()}});
  return {{"foodDays", days}};
}

// A meal of the loaded plan with its day and group.
struct PlanPlace {
  FoodDay* day = nullptr;
  MealGroup* group = nullptr;
  Meal* meal = nullptr;
  FoodDayDish& dish() const { return *meal->dish; }
};

// The screen an operation was started from, recording what it showed.
class FakeScreenContext final : public CalendarScreenContext {
 public:
  bool isMounted = true;
  std::shared_ptr<const AppLocalizations> catalogue;
  std::shared_ptr<Settings> record = std::make_shared<Settings>(std::string("install-1"));
  // "error: ..." and "info: ..." in the order shown.
  std::vector<std::string> shown;
  int saves = 0;
  int hintsShown = 0;
  // While set, the cart hint stays open until the test answers it.
  bool holdHint = false;
  std::deque<Promise<std::optional<bool>>> openHints;

  bool mounted() const override { return isMounted; }
  std::shared_ptr<const AppLocalizations> localizations() const override { return catalogue; }
  std::shared_ptr<Settings> settings() const override { return record; }
  Future<void> saveSettings(std::shared_ptr<Settings>) override {
    ++saves;
    return Future<void>::ready();
  }
  void showWampErrorOrFallback(std::exception_ptr error, std::string fallback) override {
    if (isMounted) shown.push_back("error: " + *ErrorText::orFallback(error, fallback));
  }
  Future<void> showError(std::string message) override {
    if (isMounted) shown.push_back("error: " + message);
    return Future<void>::ready();
  }
  Future<void> showInfo(std::string message) override {
    if (isMounted) shown.push_back("info: " + message);
    return Future<void>::ready();
  }
  Future<std::optional<bool>> showCartHint(std::shared_ptr<Settings>) override {
    ++hintsShown;
    if (!holdHint) return Future<std::optional<bool>>::ready(std::nullopt);
    openHints.emplace_back();
    return openHints.back().future();
  }
  void answerHint(std::optional<bool> answer) {
    ASSERT_FALSE(openHints.empty());
    auto hint = openHints.front();
    openHints.pop_front();
    hint.setValue(answer);
  }
};

// The calendar service of a signed-in customer against the in-process router on the virtual
// clock (Monday 2026-03-02, 10:00 in Berlin). Every procedure of the calendar answers from fields
// the tests change; `holdReplies` keeps the replies until `release` lets them go.
class CalendarFixture : public AuthFixture {
 protected:
  static constexpr const char* kPrefix = "mensalo.";

  CalendarFixture() {
    answer("get.caller.food.plan", [this](const Ctx& c, Reply r) {
      std::string monday = c.kwargs.value("monday", "");
      foodPlanRequests.push_back(monday);
      reply(r, [this, monday](Reply& out) {
        auto date = CalendarDates::parseDeliveryDate(monday);
        out->result(Json::array({date ? weekFor(CalendarService::getMonday(*date)) : Json()}));
      });
    });
    answer("get.caller.cart", [this](const Ctx& c, Reply r) {
      std::string caller = c.authid;
      reply(r, [this, caller](Reply& out) { out->result(Json::array({cartFor(caller)})); });
    });
    for (const char* name :
         {"add.caller.order.to.cart", "add.caller.cancellation", "remove.caller.cart.entry",
          "order.caller.cart", "clear.caller.cart", "get.client.food.properties.from.dish"}) {
      std::string procedure = name;
      answer(procedure, [this, procedure](const Ctx& c, Reply r) {
        orderCalls.push_back({procedure, c.kwargs});
        reply(r, [this, procedure](Reply& out) {
          auto failure = failing.find(procedure);
          if (failure != failing.end()) {
            out->error("mensalo.error.rejected", Json::array(), failure->second);
          } else if (procedure == "get.client.food.properties.from.dish") {
            out->result(Json::array({foodProperties}));
          } else {
            out->result();
          }
        });
      });
    }
  }

  void reply(Reply r, std::function<void(Reply&)> send) {
    if (holdReplies) {
      held.push_back([r, send]() mutable { send(r); });
    } else {
      send(r);
    }
  }

  // Answers the oldest held reply.
  void release() {
    ASSERT_FALSE(held.empty());
    auto next = std::move(held.front());
    held.pop_front();
    next();
    clock.drain();
  }

  // Signs the customer in and lets the service follow it.
  void signInAndFollow() {
    customer = signedInCustomer();
    calendar.init();
    clock.drain();
  }

  // Follows a stream of the service from now on.
  void record() {
    subscriptions.push_back(
        calendar.onFoodDaysChange().listen([this](const CalendarService::FoodDayList& days) {
          foodDayEvents.push_back(days.size());
        }));
    subscriptions.push_back(calendar.onLoading().listen(
        [this](const LoadingEvent& e) { loadingEvents.push_back(describe(e)); }));
    subscriptions.push_back(
        calendar.onCartChange().listen([this](const Cart& c) { cartEvents.push_back(c); }));
    subscriptions.push_back(calendar.onCurrentDayChange().listen(
        [this](const std::monostate&) { ++currentDayEvents; }));
    subscriptions.push_back(calendar.onOrderPendingChange().listen(
        [this](const PendingOrderEvent& e) { pendingEvents.push_back(e); }));
  }

  static std::string describe(const LoadingEvent& e) {
    if (e.isLoadingPreviousWeek) return "previous";
    if (e.isLoadingWeek) return "week";
    if (e.isLoadingNextWeek) return "next";
    return "end";
  }

  // The loaded days as "yyyy-mm-dd".
  std::vector<std::string> loadedDates() const {
    std::vector<std::string> dates;
    for (const auto& day : calendar.foodDays())
      dates.push_back(day->deliveryDate.value_or("?").substr(0, 10));
    return dates;
  }

  // The Mondays of the loaded weeks in order, "yyyy-mm-dd".
  std::vector<std::string> loadedWeeks() const { return loadedWeeks(calendar); }
  static std::vector<std::string> loadedWeeks(const CalendarService& planner) {
    std::vector<std::string> weeks;
    for (const auto& day : planner.foodDays()) {
      auto date = CalendarDates::parseDeliveryDate(day->deliveryDate);
      std::string monday = date ? wire(CalendarService::getMonday(*date)).substr(0, 10) : "?";
      if (weeks.empty() || weeks.back() != monday) weeks.push_back(monday);
    }
    return weeks;
  }

  using Place = PlanPlace;
  // The day, group and meal of the loaded plan by date, group and meal id.
  Place place(const std::string& date, const std::string& groupId, const std::string& mealId) {
    for (const auto& day : calendar.foodDays()) {
      if (day->deliveryDate.value_or("").substr(0, 10) != date) continue;
      for (auto& group : *day->mealsGroups) {
        if (group.mealGroupId != groupId) continue;
        for (auto& meal : *group.meals) {
          if (meal.mealId == mealId) return {day.get(), &group, &meal};
        }
      }
    }
    ADD_FAILURE() << "not loaded: " << date << " " << groupId << " " << mealId;
    return {};
  }

  std::vector<std::string> orderProcedures() const {
    std::vector<std::string> names;
    for (const auto& [name, kwargs] : orderCalls)
      names.push_back(name);
    return names;
  }

  const TZDateTime thisMonday = berlinDay(2026, 3, 2);
  std::function<Json(const TZDateTime&)> weekFor = [](const TZDateTime& m) { return weekMap(m); };
  // The cart of a customer, by customer number.
  std::function<Json(const std::string&)> cartFor = [](const std::string&) {
    return Json{{"entries", Json::array({{{"dishId", "cart-1"}, {"amount", 1}}})}};
  };
  Json foodProperties = Json::object();
  // Procedures (without prefix) that answer with an error carrying these keyword arguments.
  std::map<std::string, Json> failing;
  bool holdReplies = false;
  std::deque<std::function<void()>> held;
  std::vector<std::string> foodPlanRequests;
  std::vector<std::pair<std::string, Json>> orderCalls;

  CalendarService calendar{service};
  std::shared_ptr<FakeScreenContext> context = std::make_shared<FakeScreenContext>();
  std::shared_ptr<User> customer;
  std::vector<std::size_t> foodDayEvents;
  std::vector<std::string> loadingEvents;
  std::vector<Cart> cartEvents;
  int currentDayEvents = 0;
  std::vector<PendingOrderEvent> pendingEvents;
};

}  // namespace mensalo::testing

#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/screens/calendar/calendar_screen_state.h"
#include "tests/screens/calendar/fake_day_pager.h"
#include "tests/services/calendar/calendar_fixture.h"

namespace mensalo::testing {

// Monday to Friday, each with meals.
inline Json workWeek(const TZDateTime& monday) {
  Json days = Json::array();
  for (int i = 0; i < 5; ++i)
    days.push_back(dayJson(CalendarDates::addDays(monday, i), 1));
  return {{"foodDays", days}};
}

// The paging state of a calendar screen over the fake pager and the fake frames, with the
// calendar service of a signed-in customer against the in-process router. The fixture plays
// the screen: it gives the pager the loaded days and passes the service's events on.
class PagingFixture : public CalendarFixture {
 protected:
  PagingFixture() {
    weekFor = workWeek;
    answer("get.caller.food.plan", [this](const Ctx& c, Reply r) {
      std::string monday = c.kwargs.value("monday", "");
      foodPlanRequests.push_back(monday.substr(0, 10));
      reply(r, [this, monday](Reply& out) {
        if (failFoodPlan) {
          out->error("mensalo.error.food_plan", Json::array(), Json::object());
          return;
        }
        auto date = CalendarDates::parseDeliveryDate(monday);
        out->result(Json::array({date ? weekFor(CalendarService::getMonday(*date)) : Json()}));
      });
    });
    frames.onLayout = [this]() { pager.layout(); };
    pager.onSettled = [this](int page) {
      settledPages.push_back(page);
      state.handleSettledPageChanged(page);
    };
    signInAndFollow();
    subscriptions.push_back(calendar.onFoodDaysChange().listen([this](const auto&) {
      // The pager gets its pages before the state looks at them.
      if (auto* shown = dynamic_cast<FakeDayPager*>(state.pageController.get())) {
        shown->count = static_cast<int>(calendar.foodDays().size());
      }
      state.onFoodDaysChanged();
    }));
    subscriptions.push_back(
        calendar.onLoading().listen([this](const LoadingEvent& e) { state.onLoadingChanged(e); }));
    subscriptions.push_back(calendar.onCurrentDayChange().listen([this](const auto&) {
      ++currentDayChanges;
      state.onCurrentDayChanged();
    }));
  }

  // Loads the weeks of the Mondays, makes the day at index current and sets the pager up for
  // perPage days, as the screen's first build does.
  void start(const std::vector<TZDateTime>& mondays, int perPage, int current) {
    for (const auto& monday : mondays) {
      auto load = calendar.loadWeek(customer, monday);
      clock.drain();
      ASSERT_TRUE(load.isReady());
    }
    ASSERT_LT(current, static_cast<int>(calendar.foodDays().size()));
    calendar.setCurrentDay(*CalendarDates::parseDeliveryDate(
        calendar.foodDays()[static_cast<std::size_t>(current)]->deliveryDate));
    pager.count = static_cast<int>(calendar.foodDays().size());
    pager.perPage = perPage;
    state.setPageController(pager, perPage);
    settle();
    foodPlanRequests.clear();
    settledPages.clear();
    pager.jumps.clear();
    pager.animations.clear();
    state.startupSettled = true;
  }
  // Makes the day at index current and stands the pager on it, as after a settled page.
  void moveTo(int index) {
    calendar.setCurrentDay(*CalendarDates::parseDeliveryDate(
        calendar.foodDays()[static_cast<std::size_t>(index)]->deliveryDate));
    pager.position = index;
    state.navigationController.syncLastKnownPage(index);
  }
  std::vector<TZDateTime> weeks(int first, int count) const {
    std::vector<TZDateTime> mondays;
    for (int i = 0; i < count; ++i)
      mondays.push_back(CalendarDates::addDays(thisMonday, 7 * (first + i)));
    return mondays;
  }

  // Paints frames, running what each lets go on.
  void runFrames(int n) {
    for (int i = 0; i < n; ++i) {
      frames.frame();
      clock.drain();
    }
  }
  // Paints frames until nothing waits for one (bounded).
  void settle() {
    clock.drain();
    for (int i = 0; i < 100 && (frames.pending() > 0 || pager.animating()); ++i) {
      frames.frame();
      clock.drain();
    }
  }
  template <typename T>
  void finish(const Future<T>& f) {
    settle();
    ASSERT_TRUE(f.isReady());
  }

  int dayIndex() const { return calendar.dayIndex(); }
  std::string currentDate() const { return wire(calendar.currentDay()).substr(0, 10); }
  int days() const { return static_cast<int>(calendar.foodDays().size()); }

  FakeFrames frames;
  FakeDayPager pager;
  bool mounted = true;
  bool failFoodPlan = false;
  int currentDayChanges = 0;
  std::vector<int> settledPages;
  CalendarScreenState state{calendar, service, frames, [this]() { return mounted; }};
};

}  // namespace mensalo::testing

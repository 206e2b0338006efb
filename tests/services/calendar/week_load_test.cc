/*
 * Checks how the calendar turns week requests into its list of days: which dates go out, how
 * replies join the list, and which events tell of it. A test sets the backend's answers, starts a
 * load, drains the virtual clock so that the reply comes in, then compares the recorded requests,
 * events and days. Tests about overlapping loads hold the replies back and release them later. The
 * loading events are recorded only after record(), so it comes before the load they belong to.
 */
#include <gtest/gtest.h>

#include "tests/services/calendar/calendar_fixture.h"

namespace mensalo {
namespace {

using testing::berlinDay;
using testing::CalendarFixture;
using testing::dayJson;
using testing::wire;
using Strings = std::vector<std::string>;

class WeekLoadTest : public CalendarFixture {
 protected:
  WeekLoadTest() { signInAndFollow(); }

  // The future becomes ready only through the drain, so the order matters. value() then rethrows
  // the error of a failed load, which fails the test instead of being lost.
  void run(Future<void> f) {
    clock.drain();
    ASSERT_TRUE(f.isReady());
    f.value();
  }
  void loadWeek(const TZDateTime& day, bool clearCache = false) {
    run(calendar.loadWeek(customer, day, clearCache));
  }
};

TEST_F(WeekLoadTest, AWednesdayLoadsItsWeekFromMondayWithTheWeekendRule) {
  record();
  loadWeek(berlinDay(2026, 3, 4));
  // Wednesday 4 March is sent as its Monday, at midnight Berlin time, hence the +0100 of winter.
  EXPECT_EQ(foodPlanRequests, Strings{"2026-03-02T00:00:00.000+0100"});
  // Saturday has meals and stays, Sunday has none and is dropped.
  EXPECT_EQ(loadedDates(), (Strings{"2026-03-02", "2026-03-03", "2026-03-04", "2026-03-05",
                                    "2026-03-06", "2026-03-07"}));
  EXPECT_EQ(loadingEvents, (Strings{"week", "end"}));
  // Each food day event is recorded as the length of the list at that moment, so {6} means one
  // event with six days.
  EXPECT_EQ(foodDayEvents, std::vector<std::size_t>{6});
}

TEST_F(WeekLoadTest, WeekdaysWithoutMealsStay) {
  // Days 0 to 4 are Monday to Friday and day 5 is Saturday, all without meals. Only Saturday falls
  // under the weekend rule, so five of the six stay.
  weekFor = [](const TZDateTime& monday) {
    Json days = Json::array();
    for (int i = 0; i < 5; ++i)
      days.push_back({{"deliveryDate", testing::dayText(monday, i)}});
    days.push_back({{"deliveryDate", testing::dayText(monday, 5)}});
    return Json{{"foodDays", days}};
  };
  loadWeek(thisMonday);
  EXPECT_EQ(loadedDates().size(), 5u);
}

// Each case: the steps, the weeks loaded afterwards and the Mondays requested.
struct SequenceCase {
  const char* name;
  std::vector<std::function<Future<void>(CalendarService&, std::shared_ptr<User>)>> steps;
  Strings weeks;
  Strings requests;
};

Future<void> week(CalendarService& c, std::shared_ptr<User> u, int y, unsigned m, unsigned d,
                  bool clear = false) {
  return c.loadWeek(u, berlinDay(y, m, d), clear);
}

TEST_F(WeekLoadTest, LoadSequences) {
  using Step = std::function<Future<void>(CalendarService&, std::shared_ptr<User>)>;
  // The date is captured by value because the step runs long after w has returned.
  auto w = [](int y, unsigned m, unsigned d, bool clear = false) -> Step {
    return [=](CalendarService& c, std::shared_ptr<User> u) { return week(c, u, y, m, d, clear); };
  };
  Step next = [](CalendarService& c, std::shared_ptr<User> u) { return c.loadNextWeek(u); };
  Step previous = [](CalendarService& c, std::shared_ptr<User> u) { return c.loadPreviousWeek(u); };
  // weeks is the list's final order, requests the order of sending. In the case with next and
  // previous, 2 March is loaded first, next asks for 9 March, previous for 23 February and the
  // last next for 16 March: both work from the ends of the block, not from the week loaded last.
  // 23 March does not touch a block ending with 9 March, so it replaces the list.
  const std::vector<SequenceCase> cases = {
      {"following week appended",
       {w(2026, 3, 2), w(2026, 3, 9)},
       {"2026-03-02", "2026-03-09"},
       {"2026-03-02", "2026-03-09"}},
      {"preceding week in front",
       {w(2026, 3, 2), w(2026, 2, 23)},
       {"2026-02-23", "2026-03-02"},
       {"2026-03-02", "2026-02-23"}},
      {"a jump replaces the list",
       {w(2026, 3, 2), w(2026, 3, 9), w(2026, 3, 23)},
       {"2026-03-23"},
       {"2026-03-02", "2026-03-09", "2026-03-23"}},
      {"the same week again is not fetched",
       {w(2026, 3, 2), w(2026, 3, 5)},
       {"2026-03-02"},
       {"2026-03-02"}},
      {"clearCache fetches again and keeps only that week",
       {w(2026, 3, 2), w(2026, 3, 9), w(2026, 3, 9, true)},
       {"2026-03-09"},
       {"2026-03-02", "2026-03-09", "2026-03-09"}},
      {"next and previous extend the block",
       {w(2026, 3, 2), next, previous, next},
       {"2026-02-23", "2026-03-02", "2026-03-09", "2026-03-16"},
       {"2026-03-02", "2026-03-09", "2026-02-23", "2026-03-16"}},
      {"before the window nothing is sent", {w(2025, 11, 10)}, {}, {}},
      {"the window's first week", {w(2025, 11, 17)}, {"2025-11-17"}, {"2025-11-17"}},
      // Today + 45 days is Thursday 2026-04-16: its week is the last one.
      {"the window's last week", {w(2026, 4, 13)}, {"2026-04-13"}, {"2026-04-13"}},
      {"after the window nothing is sent", {w(2026, 4, 20)}, {}, {}},
      {"previous at the window's start stops",
       {w(2025, 11, 17), previous},
       {"2025-11-17"},
       {"2025-11-17"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each sequence starts from nothing.
    CalendarService fresh{service};
    // The requests are recorded in the fixture and outlive the fresh service, so those of the
    // previous case must go first.
    foodPlanRequests.clear();
    for (const auto& step : c.steps)
      run(step(fresh, customer));
    EXPECT_EQ(loadedWeeks(fresh), c.weeks);
    // Only the date part is compared: "2026-03-02T00:00:00.000+0100" becomes "2026-03-02".
    Strings requested;
    for (const auto& r : foodPlanRequests)
      requested.push_back(r.substr(0, 10));
    EXPECT_EQ(requested, c.requests);
  }
}

TEST_F(WeekLoadTest, EveryLoadEndsItsLoadingFlagsAlsoWhenSkipped) {
  record();
  loadWeek(berlinDay(2026, 5, 4));  // after the window
  // On the empty list the first loads today's week, the second the one after it.
  run(calendar.loadNextWeek(customer));
  run(calendar.loadNextWeek(customer));
  // Three loads give three pairs. The skipped one still ends its flag, and the first loadNextWeek
  // reports "week" because the list was empty.
  EXPECT_EQ(loadingEvents, (Strings{"week", "end", "week", "end", "next", "end"}));
  // loadWeek always tells, the adjacent loads only when days came.
  EXPECT_EQ(foodDayEvents, (std::vector<std::size_t>{0, 6, 12}));
}

TEST_F(WeekLoadTest, NextWeekOnAnEmptyListSendsTodayItself) {
  // Two days of 86400000 ms each move the clock on from Monday 2 March.
  clock.setNow(clock.now() + 2 * 86400000);  // Wednesday
  run(calendar.loadNextWeek(customer));
  // Unlike loadWeek, this path does not go back to Monday before sending, yet the days received
  // form the week of 2 March.
  EXPECT_EQ(foodPlanRequests, Strings{"2026-03-04T00:00:00.000+0100"});
  EXPECT_EQ(loadedWeeks(), Strings{"2026-03-02"});
}

TEST_F(WeekLoadTest, TwoLoadsOfOneWeekShareOneCall) {
  holdReplies = true;
  // The first two loads have the same key and wait for one call. The third asks to clear the cache
  // and gets a call of its own, so three loads make two requests and two entries in weekLoads.
  auto a = calendar.loadWeek0(customer, thisMonday);
  auto b = calendar.loadWeek0(customer, thisMonday);
  auto c = calendar.loadWeek0(customer, thisMonday, true);
  clock.drain();
  EXPECT_EQ(foodPlanRequests.size(), 2u);
  EXPECT_EQ(calendar.weekLoads().size(), 2u);
  release();
  release();
  ASSERT_TRUE(a.isReady() && b.isReady() && c.isReady());
  EXPECT_TRUE(a.value());
  EXPECT_TRUE(b.value());
  // The second reply of the same week is not added twice.
  EXPECT_TRUE(c.value());
  EXPECT_EQ(loadedDates().size(), 6u);
  // A finished load must leave weekLoads, or a later load of that week would join a call that is
  // already over.
  EXPECT_TRUE(calendar.weekLoads().empty());
}

TEST_F(WeekLoadTest, TwoDifferentKeysOfOneNewWeekAddItOnce) {
  loadWeek(thisMonday);
  holdReplies = true;
  // Monday 9 and Wednesday 11 March are different keys, so both calls go out. The first reply adds
  // the week and yields true; the second finds it present and yields false. Six days kept and six
  // added make twelve.
  auto a = calendar.loadWeek0(customer, berlinDay(2026, 3, 9));
  auto b = calendar.loadWeek0(customer, berlinDay(2026, 3, 11));
  clock.drain();
  release();
  release();
  EXPECT_TRUE(a.value());
  EXPECT_FALSE(b.value());
  EXPECT_EQ(loadedWeeks(), (Strings{"2026-03-02", "2026-03-09"}));
  EXPECT_EQ(loadedDates().size(), 12u);
}

TEST_F(WeekLoadTest, AReplyAfterAChangeOfUserIsDropped) {
  holdReplies = true;
  auto load = calendar.loadWeek0(customer, thisMonday);
  clock.drain();
  // Only the first customer's reply stays held; the replies to the second sign-in must get
  // through. The user has to change between the drain that sends the request and the release.
  holdReplies = false;
  auto second = profile(kSecond, "Second-Pass-2");
  signIn(second);
  ASSERT_EQ(service.currentUser, second);
  release();
  ASSERT_TRUE(load.isReady());
  EXPECT_FALSE(load.value());
  EXPECT_TRUE(calendar.foodDays().empty());
}

TEST_F(WeekLoadTest, MalformedDaysAreSkippedAndTheRestOfTheWeekKept) {
  // Of the eight entries only Monday and Friday are usable. The others are a number, a day without
  // a date, a date that cannot be parsed, groups that are not a list, a dish field of the wrong
  // type and a numeric date.
  weekFor = [](const TZDateTime& monday) {
    // A whole number where the dish holds a double is no error: 250 is read as 250.0 and Friday
    // stays.
    Json wholeWeight = dayJson(CalendarDates::addDays(monday, 4));
    wholeWeight["mealsGroups"][0]["meals"][0]["dish"]["dishWeight"] = 250;
    // One wrong field in one dish costs the whole Wednesday, not just that dish.
    Json badField = dayJson(CalendarDates::addDays(monday, 2));
    badField["mealsGroups"][0]["meals"][0]["dish"]["ordered"] = "yes";
    return Json{
        {"foodDays", Json::array({
                         dayJson(monday),
                         42,
                         {{"mealsGroups", Json::array()}},
                         {{"deliveryDate", "kein Datum"}, {"mealsGroups", Json::array()}},
                         {{"deliveryDate", testing::dayText(monday, 1)}, {"mealsGroups", "none"}},
                         badField,
                         {{"deliveryDate", 20260305}},
                         wholeWeight,
                     })}};
  };
  record();
  loadWeek(thisMonday);
  EXPECT_EQ(loadedDates(), (Strings{"2026-03-02", "2026-03-06"}));
  EXPECT_EQ(loadingEvents, (Strings{"week", "end"}));
  EXPECT_DOUBLE_EQ(*place("2026-03-06", "g1", "m1").dish().dishWeight, 250.0);
}

TEST_F(WeekLoadTest, FailedOrEmptyRepliesAddNothing) {
  struct Case {
    const char* name;
    std::function<void()> setUp;
  };
  // The last case is a readable reply, but its one day is a Sunday without meals, which the
  // weekend rule drops.
  const std::vector<Case> cases = {
      {"error reply",
       [&] {
         answer("get.caller.food.plan",
                [](const Ctx&, Reply r) { r->error("mensalo.error.food.plan"); });
       }},
      {"no positional arguments",
       [&] { answer("get.caller.food.plan", [](const Ctx&, Reply r) { r->result(); }); }},
      {"foodDays not a list",
       [&] {
         answer("get.caller.food.plan", [](const Ctx&, Reply r) {
           r->result(Json::array({{{"foodDays", "none"}}}));
         });
       }},
      {"only a Sunday without meals",
       [&] {
         answer("get.caller.food.plan", [this](const Ctx&, Reply r) {
           Json sunday = {{"deliveryDate", testing::dayText(thisMonday, 6)}};
           r->result(Json::array({{{"foodDays", Json::array({sunday})}}}));
         });
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.setUp();
    loadingEvents.clear();
    foodDayEvents.clear();
    // The listeners of the previous case must go before record() adds new ones, or each event
    // would be recorded twice.
    subscriptions.clear();
    record();
    auto added = calendar.loadWeek0(customer, thisMonday);
    clock.drain();
    ASSERT_TRUE(added.isReady());
    EXPECT_FALSE(added.value());
    EXPECT_TRUE(calendar.foodDays().empty());
    // loadWeek0 only ends the flag; the "week" event seen in other tests comes with loadWeek.
    EXPECT_EQ(loadingEvents, Strings{"end"});
  }
}

TEST_F(WeekLoadTest, WithoutSessionNoCallIsMade) {
  customer->session.reset();
  auto added = calendar.loadWeek0(customer, thisMonday);
  clock.drain();
  EXPECT_FALSE(added.value());
  EXPECT_TRUE(foodPlanRequests.empty());
}

TEST_F(WeekLoadTest, DayIndexAndToday) {
  loadWeek(thisMonday);
  record();
  EXPECT_EQ(calendar.dayIndex(), 0);
  ASSERT_TRUE(calendar.today());
  EXPECT_EQ(calendar.today()->deliveryDate, wire(thisMonday));
  // Index 0 is already selected, -1 is below the list, 6 is one past the last of six days and 100
  // far beyond. None of them may raise an event.
  for (int ignored : {0, -1, 6, 100})
    calendar.setDayIndex(ignored);
  clock.drain();
  EXPECT_EQ(currentDayEvents, 0);

  calendar.setDayIndex(2);
  clock.drain();
  EXPECT_EQ(currentDayEvents, 1);
  EXPECT_EQ(wire(calendar.currentDay()), "2026-03-04T00:00:00.000+0100");
  EXPECT_EQ(calendar.dayIndex(), 2);
  // today() follows the clock, not the selected day.
  EXPECT_EQ(calendar.today()->deliveryDate, wire(thisMonday));

  // Without a current user a valid index is ignored too, so the count stays at 1.
  service.currentUser = nullptr;
  calendar.setDayIndex(3);
  clock.drain();
  EXPECT_EQ(currentDayEvents, 1);
}

}  // namespace
}  // namespace mensalo

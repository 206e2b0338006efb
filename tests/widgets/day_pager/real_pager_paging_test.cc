/*
 * Checks that the calendar's paging state and a real day pager keep each other in step, in both
 * directions. A page that settles is handed to the state, which makes it the current day, and a
 * change of the current day reaches the state, which moves the pager. Time passes only when a test
 * runs frames or drains the clock, so a move has to be given frames before its result is checked.
 */
#include <gtkmm/window.h>

#include "src/screens/calendar/calendar_screen_state.h"
#include "src/widgets/widget_frame_waiter.h"
#include "tests/screens/calendar/paging_fixture.h"
#include "tests/widgets/day_pager/day_pager_fixture.h"

namespace mensalo {
namespace {

using test::WidgetTester;

// The calendar's paging state driving the real day pager on its real frames: two weeks loaded,
// three days per page, the animations on the virtual clock of the service fixture.
class RealPagerPaging : public testing::CalendarFixture {
 protected:
  RealPagerPaging() {
    weekFor = testing::workWeek;
    answer("get.caller.food.plan", [this](const Ctx& c, Reply r) {
      std::string monday = c.kwargs.value("monday", "");
      foodPlanRequests.push_back(monday.substr(0, 10));
      reply(r, [this, monday](Reply& out) {
        auto date = CalendarDates::parseDeliveryDate(monday);
        out->result(Json::array({date ? weekFor(CalendarService::getMonday(*date)) : Json()}));
      });
    });
    signInAndFollow();
    for (int week = 0; week < 2; ++week) {
      auto load = calendar.loadWeek(customer, CalendarDates::addDays(thisMonday, 7 * week));
      clock.drain();
    }
    // Set before the listener and the page controller are attached, so the pager opens on day 2
    // and no move is started.
    calendar.setDayIndex(2);
    pager->setPageBuilder([](int i) { return testing::dayColumn(i, 300); });
    pager->setPageCount(static_cast<int>(calendar.foodDays().size()));
    pager->signalPageSettled().connect([this](int page) { state.handleSettledPageChanged(page); });
    subscriptions.push_back(
        calendar.onCurrentDayChange().listen([this](const auto&) { state.onCurrentDayChanged(); }));
    window.add(*pager);
    window.show_all();
    WidgetTester::resize(window.gobj(), 990, 400);
    state.setPageController(*pager, 3);
    run(20);
    state.startupSettled = true;
    // Drops the requests made while loading, so a test sees only those its own paging causes.
    foodPlanRequests.clear();
  }

  // Frames of the window, each 16 ms of the virtual clock apart.
  void run(int frames) {
    for (int i = 0; i < frames; ++i) {
      clock.advance(16);
      testing::paintFrame(window);
    }
  }
  template <typename T>
  void finish(const Future<T>& f) {
    // At most 200 frames, 3200 ms of virtual time, so a future that never completes fails the test
    // instead of hanging it.
    for (int i = 0; i < 200 && !f.isReady(); ++i)
      run(1);
    ASSERT_TRUE(f.isReady());
    ASSERT_FALSE(f.hasError());
  }

  // Members are built in this order and destroyed in reverse: the toolkit is set up before the
  // window, and the state and frame waiter go before the window that owns the pager.
  test::ComponentTestInit init;
  test::AnimationsOnClock animations;
  Gtk::Window window;
  DayPager* pager = Gtk::make_managed<DayPager>();
  WidgetFrameWaiter frames{*pager};
  std::vector<std::string> foodPlanRequests;
  CalendarScreenState state{calendar, service, frames, []() { return true; }};
};

TEST_F(RealPagerPaging, TheDayButtonsMoveThePagerOneDayAndTheCurrentDayFollows) {
  ASSERT_EQ(pager->page(), 2.0);
  auto next = state.nextDayAction();
  finish(next);
  EXPECT_EQ(pager->page(), 3.0);
  EXPECT_EQ(calendar.dayIndex(), 3);
  EXPECT_EQ(foodPlanRequests, std::vector<std::string>{});
  auto previous = state.previousDayAction();
  finish(previous);
  EXPECT_EQ(pager->page(), 2.0);
  EXPECT_EQ(calendar.dayIndex(), 2);
  EXPECT_FALSE(state.navigationController.isNavigating);
}

TEST_F(RealPagerPaging, ADragThatSettlesMakesItsPageTheCurrentDay) {
  GtkWidget* row = GTK_WIDGET(pager->gobj());
  test::pressAt(row, 500, 200);
  test::motionAt(row, 490, 200);
  // At 330 px a day the 240 px from 490 to 250 are about 0.73 of a page, enough to settle on the
  // next one.
  test::motionAt(row, 250, 200);
  test::releaseAt(row, 250, 200);
  run(30);
  EXPECT_EQ(pager->page(), 3.0);
  EXPECT_EQ(calendar.dayIndex(), 3);
}

TEST_F(RealPagerPaging, ACurrentDaySetElsewhereBringsThePagerThereAFrameLater) {
  calendar.setDayIndex(6);
  // Draining paints no frame, so the pager still stands at 2.
  clock.drain();
  EXPECT_EQ(pager->page(), 2.0);
  run(4);
  EXPECT_EQ(pager->page(), 6.0);
  EXPECT_EQ(state.navigationController.lastKnownPage, 6);
}

}  // namespace
}  // namespace mensalo

/*
 * Checks that the viewport is brought to the page of the current day, and that it is left alone
 * when it may not or cannot move. Tests pull the two apart by setting the pager's position
 * directly, which reports no settled page, then call an alignment method or let a service event do
 * it. The jumps recorded by the fake pager show what was done, and the frames still pending show
 * whether a chain of retries has ended. Frames are painted by hand, so a test can tell a jump made
 * within the call from one made a frame later.
 */
#include <gtest/gtest.h>

#include "tests/screens/calendar/paging_fixture.h"

namespace mensalo {
namespace {

using testing::PagingFixture;
using Ints = std::vector<int>;
using Strings = std::vector<std::string>;

class AlignmentTest : public PagingFixture {};

// Each case: where the viewport stands while the model says page 3, and whether that is a jump.
struct OffsetCase {
  double position;
  bool unknownExtents;
  bool jumps;
};

class AlignmentOffsetTest : public AlignmentTest,
                            public ::testing::WithParamInterface<OffsetCase> {};

// The tolerance is measured in pages: 2.9995 and 3.0005 are 0.0005 away from page 3 and stay,
// 2.998 is 0.002 away and jumps. Without a tolerance, rounding in the scroll position could cause
// needless jumps. No frame is painted, so the jump must happen within the call.
TEST_P(AlignmentOffsetTest, OnlyAViewportOffByMoreThanAThousandthJumps) {
  start(weeks(0, 2), 5, 3);
  pager.position = GetParam().position;
  pager.unknownExtents = GetParam().unknownExtents;
  state.ensureViewportMatchesModel(true, "test");
  EXPECT_EQ(pager.jumps, GetParam().jumps ? Ints{3} : Ints{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AlignmentOffsetTest,
    ::testing::Values(OffsetCase{2.9995, false, false}, OffsetCase{3.0005, false, false},
                      OffsetCase{2.998, false, true}, OffsetCase{0, false, true},
                      // Extents not known yet fall back to the model: nothing to divide by.
                      OffsetCase{0, true, false}));

TEST_F(AlignmentTest, ACurrentDayChangeJumpsAFrameLaterAndChecksOnceMore) {
  start(weeks(0, 2), 1, 2);
  calendar.setCurrentDay(*CalendarDates::parseDeliveryDate(calendar.foodDays()[6]->deliveryDate));
  state.ensureViewportMatchesModel(false, "current-day-change");
  EXPECT_EQ(pager.jumps, Ints{});
  runFrames(1);
  EXPECT_EQ(pager.jumps, Ints{6});
  // The pending wait is the check after the jump. It finds the pager on page 6, so the next frame
  // adds neither a jump nor another wait.
  EXPECT_EQ(frames.pending(), 1u);
  runFrames(1);
  EXPECT_EQ(pager.jumps, Ints{6});
  EXPECT_EQ(frames.pending(), 0u);
  EXPECT_EQ(state.navigationController.lastKnownPage, 6);
}

TEST_F(AlignmentTest, TheServicesCurrentDayChangeBringsThePagerToTheDay) {
  start(weeks(0, 2), 1, 2);
  // No alignment method is called here: the fixture passes the service's event to the state, which
  // has to move the pager with a single jump.
  calendar.setDayIndex(7);
  settle();
  EXPECT_EQ(pager.position, 7);
  EXPECT_EQ(pager.jumps, Ints{7});
}

// The number of tries is bounded, otherwise a pager that refuses to jump would keep a callback
// waiting in every frame. Ten frames are more than the four tries need.
TEST_F(AlignmentTest, AJumpThatKeepsFailingIsTriedFourTimesThenTheChainEnds) {
  start(weeks(0, 2), 1, 2);
  pager.position = 0;
  pager.failingJumps = 100;
  state.ensureViewportMatchesModel(true, "test");
  runFrames(10);
  EXPECT_EQ(pager.jumps.size(), 4u);
  EXPECT_EQ(frames.pending(), 0u);
  // The pager stays usable.
  pager.failingJumps = 0;
  auto step = state.nextDayAction();
  finish(step);
  // The step counts from the current day, 2 + 1 = 3, not from the page 0 where the failed jumps
  // left the viewport.
  EXPECT_EQ(dayIndex(), 3);
}

TEST_F(AlignmentTest, WhileScrollingIsNotAllowedAMovingViewportIsLeftAlone) {
  start(weeks(0, 2), 1, 2);
  pager.position = 0;
  // This flag makes isScrolling report true without an animation, so the row stays in motion for
  // both calls and the first argument decides.
  pager.dragging = true;
  state.ensureViewportMatchesModel(false, "test");
  EXPECT_EQ(pager.jumps, Ints{});
  state.ensureViewportMatchesModel(true, "test");
  EXPECT_EQ(pager.jumps, Ints{2});
}

TEST_F(AlignmentTest, NothingAlignsWhileADayStepRuns) {
  start(weeks(0, 2), 1, 2);
  pager.animationFrames = 5;
  auto step = state.nextDayAction();
  runFrames(2);
  ASSERT_TRUE(state.navigationController.isNavigating);
  // Index 8 is far from the step's target, so both calls below would have reason to jump. A jump
  // would end the running animation.
  calendar.setCurrentDay(*CalendarDates::parseDeliveryDate(calendar.foodDays()[8]->deliveryDate));
  state.ensureViewportMatchesModel(true, "test");
  state.realignViewportIfNeeded();
  EXPECT_EQ(pager.jumps, Ints{});
  finish(step);
}

TEST_F(AlignmentTest, AModelThatCannotBeShownWaitsWithoutAskingForFrames) {
  // Five days, five per page, the current day at index 3: it cannot stand leftmost. The week
  // after is empty for now.
  const TZDateTime first = thisMonday;
  // Only the first Monday gets days. With five days and five per page the last page is max(5 - 5,
  // 0) = 0, so the pager cannot reach page 3.
  weekFor = [first](const TZDateTime& m) {
    return m.instant == first.instant ? testing::workWeek(m) : Json::object();
  };
  start(weeks(0, 1), 5, 3);
  ASSERT_TRUE(state.needsInitialAlignment);
  state.ensureViewportAlignedAfterInitialDataLoad();
  state.ensureViewportAlignedAfterInitialDataLoad();
  // Frames requested through endOfFrame are counted, callbacks given to afterNextFrame are not. An
  // unchanged count therefore means that the wait rides on frames painted for other reasons and
  // does not keep the screen repainting.
  const int requested = frames.requestedFrames;
  for (int i = 0; i < 20; ++i) {
    runFrames(1);
    // One wait at a time, however often it was asked for, and it asks for no frame.
    EXPECT_EQ(frames.waiting.size(), 1u);
  }
  EXPECT_EQ(frames.requestedFrames, requested);
  EXPECT_EQ(foodPlanRequests, Strings{}) << "the empty week after is not asked for again";
  EXPECT_TRUE(state.needsInitialAlignment);
  EXPECT_EQ(pager.jumps, Ints{});
  // The next week makes the day representable: the viewport goes there and the wait ends.
  weekFor = testing::workWeek;
  // Ten days raise the last page to 10 - 5 = 5, so page 3 becomes reachable. The fixture updates
  // the pager's page count before it tells the state about the new days.
  auto load = calendar.loadNextWeek(customer);
  finish(load);
  EXPECT_EQ(pager.position, 3);
  EXPECT_FALSE(state.needsInitialAlignment);
  EXPECT_EQ(frames.pending(), 0u);
}

TEST_F(AlignmentTest, AnInitialAlignmentThatCannotBeReachedGivesUpAndLeavesThePagerUsable) {
  start(weeks(0, 2), 1, 0);
  // Jumps are accepted without an error but do not move the row, so success has to be judged by
  // the position, not by the absence of an exception.
  pager.stuck = true;
  calendar.setCurrentDay(*CalendarDates::parseDeliveryDate(calendar.foodDays()[6]->deliveryDate));
  state.needsInitialAlignment = true;
  state.ensureViewportAlignedAfterInitialDataLoad();
  runFrames(40);
  EXPECT_FALSE(state.needsInitialAlignment);
  EXPECT_EQ(frames.pending(), 0u);
  // An upper bound is enough here: what matters is that the retries stop, and the 40 frames give
  // an endless chain room to exceed it.
  EXPECT_LE(pager.jumps.size(), 12u);
  pager.stuck = false;
  auto step = state.nextDayAction();
  finish(step);
  EXPECT_EQ(dayIndex(), 7);
}

TEST_F(AlignmentTest, InitialAlignmentWaitsForAClientThenEndsWhenTheViewportShowsTheDay) {
  pager.client = false;
  start(weeks(0, 2), 1, 6);
  // Day 6 of ten can stand leftmost with one day per page, so the setup alone leaves nothing to
  // align. The test raises the flag itself and moves the pager away.
  ASSERT_FALSE(state.needsInitialAlignment);
  state.needsInitialAlignment = true;
  pager.position = 0;
  state.ensureViewportAlignedAfterInitialDataLoad();
  runFrames(3);
  EXPECT_TRUE(state.needsInitialAlignment);
  pager.client = true;
  settle();
  EXPECT_FALSE(state.needsInitialAlignment);
  EXPECT_EQ(pager.position, 6);
  EXPECT_EQ(state.navigationController.lastKnownPage, 6);
}

// Each case: the viewport's page, the current day's index, and whether a data change realigns.
struct RealignCase {
  double viewport;
  int current;
  bool realigns;
};

class RealignTest : public AlignmentTest, public ::testing::WithParamInterface<RealignCase> {};

// The limit is one full page, here three days. Viewport 4 is two days from day 6 and stays, while
// 3 and 9 are three days away and realign; 6.4 is merely a row between two pages.
TEST_P(RealignTest, ADataChangeRealignsOnlyWhenTheDayIsAScreenAway) {
  start(weeks(0, 3), 3, 0);
  moveTo(GetParam().current);
  pager.position = GetParam().viewport;
  EXPECT_EQ(state.shouldRealignViewportAfterDataChange(), GetParam().realigns);
  state.realignViewportIfNeeded();
  EXPECT_EQ(pager.jumps, GetParam().realigns ? Ints{GetParam().current} : Ints{});
}

INSTANTIATE_TEST_SUITE_P(Cases, RealignTest,
                         ::testing::Values(RealignCase{4, 6, false}, RealignCase{3, 6, true},
                                           RealignCase{9, 6, true}, RealignCase{6.4, 6, false}));

TEST_F(AlignmentTest, ARealignWaitsWhileTheUserDrags) {
  start(weeks(0, 3), 1, 0);
  moveTo(8);
  pager.position = 1;
  // Setting the flag keeps the drag going across frames. Calling dragTo would let go at once and
  // report page 1 as settled.
  pager.dragging = true;
  state.realignViewportIfNeeded();
  runFrames(2);
  EXPECT_EQ(pager.jumps, Ints{});
  pager.dragging = false;
  runFrames(1);
  EXPECT_EQ(pager.jumps.front(), 8);
}

TEST_F(AlignmentTest, NewDaysPerPageSetThePagerUpAnewOnTheCurrentDay) {
  start(weeks(0, 3), 5, 6);
  EXPECT_EQ(pager.setUps, Ints{6});
  // A new number of days per page changes the width of each page, so the pager is set up again,
  // with the current day as its initial page.
  state.setPageController(pager, 3);
  EXPECT_EQ(pager.setUps, (Ints{6, 6}));
  EXPECT_EQ(calendar.daysPerPage(), 3);
  EXPECT_EQ(pager.perPage, 3);
  // The same days per page keep the pager and only align it.
  pager.position = 2;
  state.setPageController(pager, 3);
  EXPECT_EQ(pager.setUps, (Ints{6, 6}));
  EXPECT_EQ(pager.position, 6);
}

TEST_F(AlignmentTest, APagerSetUpAtTheRightEdgePreloadsTheNextWeekAndJumpsToTheDay) {
  start(weeks(0, 2), 1, 0);
  moveTo(9);
  testing::FakeDayPager wide;
  wide.count = days();
  frames.onLayout = [&wide]() { wide.layout(); };
  // With ten days and five per page the last page is 5, so the pager cannot start on day 9 and
  // shows days 5 to 9 at the right edge. The preloaded week makes fifteen days and a last page of
  // 10, which lets the jump reach 9.
  state.setPageController(wide, 5);
  settle();
  EXPECT_EQ(foodPlanRequests, Strings{"2026-03-16"});
  EXPECT_EQ(days(), 15);
  EXPECT_EQ(wide.position, 9);
  // The state is a member of the fixture and outlives the local pager, so its reference is dropped
  // first.
  state.pageController = DayPagerRef();
}

// Each case: days per page for a window width.
struct WidthCase {
  int width;
  int days;
};

class DaysPerPageTest : public ::testing::TestWithParam<WidthCase> {};

TEST_P(DaysPerPageTest, FollowsTheWindowWidth) {
  EXPECT_EQ(CalendarScreenState::daysPerPageForWidth(GetParam().width), GetParam().days);
}

// The pairs lie on both sides of each step. The first steps come at multiples of 330: 660, 990 and
// 1320; the fifth day already appears at 1500, before 5 * 330 = 1650.
INSTANTIATE_TEST_SUITE_P(Widths, DaysPerPageTest,
                         ::testing::Values(WidthCase{329, 1}, WidthCase{659, 1}, WidthCase{660, 2},
                                           WidthCase{989, 2}, WidthCase{990, 3}, WidthCase{1319, 3},
                                           WidthCase{1320, 4}, WidthCase{1499, 4},
                                           WidthCase{1500, 5}, WidthCase{3000, 5}));

TEST_F(AlignmentTest, NoCallbackTouchesAStateThatIsGone) {
  auto owned =
      std::make_unique<CalendarScreenState>(calendar, service, frames, []() { return true; });
  start(weeks(0, 2), 1, 2);
  owned->setPageController(pager, 1);
  owned->needsInitialAlignment = true;
  // Without a client the alignment cannot finish, so a callback is still waiting when the state is
  // destroyed. The frames painted afterwards run it, and reaching the end without touching freed
  // memory is the check.
  pager.client = false;
  owned->ensureViewportAlignedAfterInitialDataLoad();
  owned->onCurrentDayChanged();
  owned.reset();
  runFrames(3);
  SUCCEED();
}

}  // namespace
}  // namespace mensalo

/*
 * Runs the day buttons and settled page changes of the calendar against a fake pager, fake frames
 * and an in-process backend. A test loads work weeks with start, may stand on a day with moveTo,
 * starts a step and lets finish paint frames until nothing waits. The outcome is read in three
 * places that must agree: the service's day index, the pager's position and the Mondays requested
 * from the backend. Indices count loaded work days, so five make a week and a week loaded in front
 * shifts the later ones by five. Calls made between frames show what happens while a step is still
 * running.
 */
#include <gtest/gtest.h>

#include "tests/screens/calendar/paging_fixture.h"

namespace mensalo {
namespace {

using testing::PagingFixture;
using Strings = std::vector<std::string>;
using Ints = std::vector<int>;

class NavigationTest : public PagingFixture {};

TEST_F(NavigationTest, NextDayMovesOneDayAndLoadsTheNextWeekWhenThatReachesTheRightEdge) {
  start(weeks(0, 2), 5, 4);
  auto step = state.nextDayAction();
  // The step is only started above. Finish paints the frames its animation needs, three by
  // default, and then requires the future to be ready.
  finish(step);
  EXPECT_EQ(dayIndex(), 5);
  EXPECT_EQ(pager.position, 5);
  EXPECT_EQ(pager.animations, Ints{5});
  // 5 + 5 - 1 reaches the last of ten days: the following week is fetched afterwards.
  EXPECT_EQ(foodPlanRequests, Strings{"2026-03-16"});
  EXPECT_EQ(days(), 15);
  EXPECT_FALSE(state.navigationController.isNavigating);
  EXPECT_FALSE(state.navigationController.isEdgeLoadRunning);
}

TEST_F(NavigationTest, AtTheLastDayTheNextWeekIsLoadedFirstThenOneDayForward) {
  // One day per page lets each of the ten days stand leftmost, so index 9 is both the last day and
  // the last page.
  start(weeks(0, 2), 1, 0);
  moveTo(9);
  auto step = state.nextDayAction();
  finish(step);
  EXPECT_EQ(foodPlanRequests, Strings{"2026-03-16"});
  // Ten days fill two weeks, so index 10 is the Monday of the week just appended.
  EXPECT_EQ(currentDate(), "2026-03-16");
  EXPECT_EQ(dayIndex(), 10);
  EXPECT_EQ(pager.position, 10);
}

TEST_F(NavigationTest, AtTheFirstDayThePreviousWeekIsLoadedThenTheDayBeforeTheFormerFirst) {
  start(weeks(0, 1), 1, 0);
  auto step = state.previousDayAction();
  finish(step);
  EXPECT_EQ(foodPlanRequests, Strings{"2026-02-23"});
  // The prepended week moved the former first day to index 5; the day before it is Friday.
  EXPECT_EQ(currentDate(), "2026-02-27");
  EXPECT_EQ(dayIndex(), 4);
  EXPECT_EQ(pager.position, 4);
}

// Each case: whether the backend fails the week (else it answers an empty one).
class EdgeLoadWithoutDaysTest : public NavigationTest,
                                public ::testing::WithParamInterface<bool> {};

// An error reply and a reply without days must end alike: the step completes without an error, the
// five days stay as they are, and both flags are cleared so that later steps can run.
TEST_P(EdgeLoadWithoutDaysTest, LeavesTheDayWhereItIsAndTheQueueUsable) {
  start(weeks(0, 1), 1, 0);
  moveTo(4);
  // Both knobs are set after start, whose own load needs a week that has days.
  failFoodPlan = GetParam();
  weekFor = [](const TZDateTime&) { return Json::object(); };
  auto step = state.nextDayAction();
  finish(step);
  EXPECT_FALSE(step.hasError());
  EXPECT_EQ(foodPlanRequests, Strings{"2026-03-09"});
  EXPECT_EQ(dayIndex(), 4);
  EXPECT_EQ(pager.position, 4);
  EXPECT_FALSE(state.navigationController.isEdgeLoadRunning);
  EXPECT_FALSE(state.navigationController.isNavigating);
  // The next tap works again.
  auto again = state.previousDayAction();
  finish(again);
  EXPECT_EQ(dayIndex(), 3);
}

INSTANTIATE_TEST_SUITE_P(Cases, EdgeLoadWithoutDaysTest, ::testing::Bool());

TEST_F(NavigationTest, TapsDuringAnAnimationQueueOneDayEachInOrder) {
  start(weeks(0, 3), 1, 2);
  // Six frames leave room to tap in the middle: after two frames the first step still animates,
  // and after four it is still on its way to page 3.
  pager.animationFrames = 6;
  auto first = state.nextDayAction();
  runFrames(2);
  ASSERT_TRUE(pager.animating());
  auto second = state.nextDayAction();
  auto third = state.nextDayAction();
  runFrames(2);
  // The second step waits for the first: one animation at a time.
  EXPECT_EQ(pager.animations, Ints{3});
  finish(third);
  EXPECT_TRUE(first.isReady() && second.isReady());
  // The extra parentheses keep the commas of the list from splitting the macro's arguments.
  EXPECT_EQ(pager.animations, (Ints{3, 4, 5}));
  EXPECT_EQ(dayIndex(), 5);
  EXPECT_EQ(pager.position, 5);
}

// While a step runs it decides the day itself. A page reported meanwhile goes into lastKnownPage
// but does not become the current day, otherwise the step from 2 to 3 could end at 7.
TEST_F(NavigationTest, PageChangesDuringAStepOnlyRecordThePage) {
  start(weeks(0, 2), 1, 2);
  pager.animationFrames = 4;
  auto step = state.nextDayAction();
  runFrames(1);
  ASSERT_TRUE(state.navigationController.isNavigating);
  state.handleSettledPageChanged(7);
  EXPECT_EQ(state.navigationController.lastKnownPage, 7);
  EXPECT_EQ(dayIndex(), 2);
  finish(step);
  EXPECT_EQ(dayIndex(), 3);
}

TEST_F(NavigationTest, AFailingAnimationFallsBackToAJump) {
  start(weeks(0, 2), 1, 2);
  pager.failAnimations = true;
  auto step = state.nextDayAction();
  finish(step);
  // The animation fails before it moves the row, so the first recorded jump must carry the step's
  // own target.
  EXPECT_EQ(pager.jumps.front(), 3);
  EXPECT_EQ(dayIndex(), 3);
}

TEST_F(NavigationTest, AViewportThatWillNotMoveIsPlacedByPixelsAfterFourChecks) {
  start(weeks(0, 2), 1, 2);
  pager.failAnimations = true;
  // Each failing jump is recorded before it throws, so the count of jumps shows the attempts. Five
  // failures use up every jump to a page; jumpToPixels neither consults this counter nor appears
  // in jumps, which is why the position can still reach 3.
  pager.failingJumps = 5;
  auto step = state.nextDayAction();
  finish(step);
  // One jump after the failed animation, four corrections, then the pixels themselves.
  EXPECT_EQ(pager.jumps.size(), 5u);
  EXPECT_EQ(pager.position, 3);
  EXPECT_EQ(dayIndex(), 3);
}

// Actions run one after another in a queue. The error belongs to the future of the action that
// failed; if it also broke the chain, the following step would never run or would end with that
// error.
TEST_F(NavigationTest, AFailingStepReachesItsCallerOnlyAndTheQueueGoesOn) {
  start(weeks(0, 2), 1, 2);
  auto& controller = state.navigationController;
  auto failing = controller.runNavigationAction(
      []() { return Future<void>::failedWith(std::runtime_error("step failed")); });
  auto next = controller.goToNextDay(&pager, LoadingEvent{});
  finish(next);
  ASSERT_TRUE(failing.isReady());
  EXPECT_TRUE(failing.hasError());
  EXPECT_FALSE(next.hasError());
  EXPECT_EQ(dayIndex(), 3);
  EXPECT_FALSE(controller.isNavigating);
}

// Each case: a loading flag that is set while the step or the page change happens.
class NoEdgeLoadWhileLoading : public NavigationTest,
                               public ::testing::WithParamInterface<LoadingEvent> {};

TEST_P(NoEdgeLoadWhileLoading, NeitherTheDayButtonsNorPageChangesLoad) {
  start(weeks(0, 2), 1, 0);
  moveTo(9);
  state.loadingEvent = GetParam();
  auto next = state.nextDayAction();
  finish(next);
  EXPECT_EQ(dayIndex(), 9);
  // A change from page 9 to page 0 would otherwise ask for the previous week, as the move from 3
  // to 0 does in ViewportChangeTest.
  auto viaPage = state.navigationController.handleViewportIndexChange(GetParam(), 0);
  finish(viaPage);
  auto preload = state.navigationController.preloadRightEdgeIfNeeded(true, {}, GetParam());
  finish(preload);
  EXPECT_EQ(foodPlanRequests, Strings{});
}

INSTANTIATE_TEST_SUITE_P(EachFlag, NoEdgeLoadWhileLoading,
                         ::testing::Values(LoadingEvent{.isLoadingPreviousWeek = true},
                                           LoadingEvent{.isLoadingWeek = true},
                                           LoadingEvent{.isLoadingNextWeek = true}));

TEST_F(NavigationTest, ASecondEdgeLoadIsDroppedWhileOneRuns) {
  start(weeks(0, 2), 1, 0);
  moveTo(9);
  // With the reply held back, the first load stays open for as long as the test needs. The request
  // is recorded on arrival, before the reply, so it already counts.
  holdReplies = true;
  auto first = state.navigationController.preloadRightEdgeIfNeeded(true, {}, LoadingEvent{});
  clock.drain();
  ASSERT_TRUE(state.navigationController.isEdgeLoadRunning);
  // Going to the first page would normally load the previous week. Here the call must complete at
  // once without a request instead of lining up behind the running load. Draining the clock is
  // enough to see that, while finish is kept for after the release.
  auto second = state.navigationController.handleViewportIndexChange(LoadingEvent{}, 0);
  clock.drain();
  EXPECT_TRUE(second.isReady());
  EXPECT_EQ(foodPlanRequests, Strings{"2026-03-16"});
  release();
  finish(first);
  EXPECT_FALSE(state.navigationController.isEdgeLoadRunning);
}

// Each case: the last known page, the settled page and the week requested (empty: none).
struct ViewportChangeCase {
  int previous;
  int page;
  const char* request;
};

class ViewportChangeTest : public NavigationTest,
                           public ::testing::WithParamInterface<ViewportChangeCase> {};

TEST_P(ViewportChangeTest, ASettledPageBecomesTheDayAndLoadsAtTheEnds) {
  const auto& c = GetParam();
  start(weeks(0, 2), 1, 0);
  moveTo(c.previous);
  auto change = state.navigationController.handleViewportIndexChange(LoadingEvent{}, c.page);
  finish(change);
  // The date is compared, not the index, because a week loaded in front moves the day: page 0 ends
  // up at index 5 but is still the same Monday. From index 5 on a weekend lies between, so page 9
  // is 9 + 2 = 11 days after the first Monday.
  EXPECT_EQ(currentDate(),
            testing::dayText(thisMonday, c.page + (c.page >= 5 ? 2 : 0)).substr(0, 10));
  EXPECT_EQ(foodPlanRequests, *c.request ? Strings{c.request} : Strings{});
}

// A load needs both a change and an end of the list. Moving 3 to 0 and 8 to 9 has both, 0 to 0 is
// at an end without a change, and 3 to 4 and 9 to 8 change to a page inside the ten days.
INSTANTIATE_TEST_SUITE_P(Cases, ViewportChangeTest,
                         ::testing::Values(ViewportChangeCase{3, 0, "2026-02-23"},
                                           ViewportChangeCase{0, 0, ""},
                                           ViewportChangeCase{3, 4, ""},
                                           ViewportChangeCase{8, 9, "2026-03-16"},
                                           ViewportChangeCase{9, 8, ""}));

// ---- the guard after a day-button navigation ----

TEST_F(NavigationTest, AStrayPageChangeAgainstTheStepIsUndoneWithinTheGuardWindow) {
  start(weeks(0, 2), 1, 2);
  auto step = state.nextDayAction();
  finish(step);
  ASSERT_EQ(dayIndex(), 3);
  // 500 ms lie inside the window of 900 ms. The step went right, from 2 to 3, so a settled page 1
  // runs against it and is taken back.
  clock.advance(500);
  pager.dragTo(1);
  settle();
  EXPECT_EQ(dayIndex(), 3);
  EXPECT_EQ(pager.position, 3);
}

// Each case: what happens between the step and the stray page change.
enum class Between { guardLapses, userDrags };

class GuardEndsTest : public NavigationTest, public ::testing::WithParamInterface<Between> {};

TEST_P(GuardEndsTest, ThePageChangeIsAccepted) {
  start(weeks(0, 2), 1, 2);
  auto step = state.nextDayAction();
  finish(step);
  if (GetParam() == Between::guardLapses) {
    clock.advance(901);
  } else {
    // After 100 ms the window would still be open, so acceptance can come only from clearing the
    // guard. The fake's dragTo merely reports the settled page, hence the explicit call.
    clock.advance(100);
    state.clearProgrammaticNavigationGuard();
  }
  pager.dragTo(1);
  settle();
  EXPECT_EQ(dayIndex(), 1);
  EXPECT_EQ(pager.position, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, GuardEndsTest,
                         ::testing::Values(Between::guardLapses, Between::userDrags));

TEST_F(NavigationTest, TheGuardWindowEndsAfterNineHundredMillisecondsInclusive) {
  // With the direction set to previous, a change from 4 to 5 runs against the navigation and
  // counts as stray, while 4 to 3 goes along with it.
  state.markProgrammaticNavigation(ProgrammaticNavigationDirection::previous);
  clock.advance(900);
  EXPECT_TRUE(state.isInProgrammaticNavigationGuardWindow());
  EXPECT_TRUE(state.isStrayRollbackPageChange(4, 5));
  EXPECT_FALSE(state.isStrayRollbackPageChange(4, 3));
  clock.advance(1);
  EXPECT_FALSE(state.isInProgrammaticNavigationGuardWindow());
}

TEST_F(NavigationTest, DuringStartUpAPageLeftOfTheCurrentDaySnapsBack) {
  start(weeks(0, 2), 1, 5);
  // The fixture's start marks the start-up as settled, so the test has to open that phase again
  // before it starts the timer.
  state.startupSettled = false;
  state.startStartupSettleTimer();
  pager.dragTo(2);
  settle();
  EXPECT_EQ(dayIndex(), 5);
  EXPECT_EQ(pager.position, 5);
  clock.advance(1200);
  pager.dragTo(2);
  settle();
  EXPECT_EQ(dayIndex(), 2);
}

TEST_F(NavigationTest, WhileAWeekLoadsAFarPageChangeSnapsBack) {
  start(weeks(0, 2), 1, 5);
  state.loadingEvent = LoadingEvent{.isLoadingWeek = true};
  pager.dragTo(8);
  settle();
  // Page 8 is three pages from the current day and is refused; page 6 is a neighbour and is
  // accepted although the week is still loading.
  EXPECT_EQ(dayIndex(), 5);
  pager.dragTo(6);
  settle();
  EXPECT_EQ(dayIndex(), 6);
}

TEST_F(NavigationTest, WithoutASignedInUserTheStepAtTheEdgeDoesNothing) {
  start(weeks(0, 1), 1, 0);
  moveTo(4);
  service.currentUser.reset();
  auto step = state.nextDayAction();
  finish(step);
  EXPECT_EQ(foodPlanRequests, Strings{});
  EXPECT_EQ(pager.position, 4);
}

TEST_F(NavigationTest, AStepOfAPagerThatIsGoneEndsWithoutTouchingIt) {
  start(weeks(0, 2), 1, 2);
  {
    testing::FakeDayPager gone;
    gone.count = 10;
    gone.perPage = 1;
    gone.position = 2;
    gone.animationFrames = 3;
    frames.onLayout = [&gone]() { gone.layout(); };
    auto step = state.navigationController.goToNextDay(&gone, LoadingEvent{});
    runFrames(1);
    // The layout callback refers to the local pager and must be dropped before the pager is
    // destroyed at the end of this block. Its destructor then completes the animation's future, so
    // the step is not left waiting.
    frames.onLayout = {};
  }
  settle();
  // A flag left set would block the day from following later page changes, since those are merely
  // recorded during a step.
  EXPECT_FALSE(state.navigationController.isNavigating);
}

}  // namespace
}  // namespace mensalo

/*
 * Moves the day pager and the calendar service's day index together, and loads the neighbouring
 * week when a step or a settled page reaches an end. Day steps run one after another through
 * navigationQueue; a step within the loaded days animates the viewport, checks it over the next
 * frames and sets the model index. isEdgeLoadRunning admits one week load at a time across steps,
 * settled pages and preloading: a second one is dropped, not queued. Coroutines hold a weak_ptr to
 * life_ and test it after waits, since the controller may be destroyed while they are suspended.
 */
#include "src/screens/calendar/calendar_navigation_controller.h"

#include <algorithm>
#include <cmath>

#include "src/services/authentication_service.h"
#include "src/services/calendar_service.h"

// Awaited futures are made in a statement of their own first: GCC 12 misplaces lambdas and other
// temporaries built inside an awaited expression.

namespace mensalo {
namespace {

bool isLoading(const LoadingEvent& e) {
  return e.isLoadingPreviousWeek || e.isLoadingWeek || e.isLoadingNextWeek;
}

// The tail of the queue: a failed step is its caller's business, not the next step's.
Future<void> withoutFailure(Future<void> step) {
  try {
    co_await step;
  } catch (...) {
  }
}

// Whether the viewport's page is off the target by more than the tolerance.
bool isOff(const DayPagerPort* pager, int target, double tolerance) {
  // The target doubles as the fallback, so an unknown position gives a distance of 0 and causes no
  // jump.
  double value = currentViewportPageValue(pager, target);
  return !(std::abs(value - target) <= tolerance);
}

void jumpIgnoringFailure(DayPagerPort* pager, int target) {
  try {
    pager->jumpToPage(target);
  } catch (...) {
    // The checks on the following frames repair what the jump did not reach.
  }
}

}  // namespace

// Combines the reported page with the one computed from the pixels, which wins when they differ by
// more than 0.2. With a page extent of 500 and 1500 pixels the pixel page is 3: a reported 2.9 is
// returned as it is, a reported 2 is replaced by 3.
double currentViewportPageValue(const DayPagerPort* pageController, double fallback) {
  if (pageController == nullptr || !pageController->hasClient()) return fallback;
  // Not a number where a figure is unknown.
  const double page = pageController->page().value_or(std::nan(""));
  double pixelPage = std::nan("");
  const double extent = pageController->viewportExtent() * pageController->viewportFraction();
  const double pixels = pageController->pixels();
  if (std::isfinite(extent) && extent > 0 && std::isfinite(pixels)) pixelPage = pixels / extent;
  const bool known = std::isfinite(page), pixelsKnown = std::isfinite(pixelPage);
  if (known && pixelsKnown) return std::abs(page - pixelPage) > 0.2 ? pixelPage : page;
  if (known) return page;
  if (pixelsKnown) return pixelPage;
  return fallback;
}

CalendarNavigationController::CalendarNavigationController(
    CalendarService& calendarService, AuthenticationService& authenticationService,
    FrameWaiter& frames, std::function<bool()> isMounted)
    : calendarService(calendarService),
      authenticationService(authenticationService),
      isMounted(std::move(isMounted)),
      frames_(frames) {}

CalendarNavigationController::~CalendarNavigationController() = default;

// ---- indices ----

int CalendarNavigationController::dayCount() const {
  return static_cast<int>(calendarService.foodDays().size());
}

// The inner max keeps the upper bound from falling below 0, which std::clamp does not allow. With
// no days the result is 0, so it is not proof that a day exists.
int CalendarNavigationController::clampIndex(int index) const {
  return std::clamp(index, 0, std::max(dayCount() - 1, 0));
}

int CalendarNavigationController::currentModelIndex() const {
  const int index = calendarService.dayIndex();
  return index < 0 ? 0 : clampIndex(index);
}

// Rounds to the nearest page: 2.6 among 7 days gives 3. With an unknown position the model index
// is the answer.
int CalendarNavigationController::currentViewportIndex(const DayPagerPort& pageController) const {
  const double value = currentViewportPageValue(&pageController, currentModelIndex());
  // Clamped before it is rounded: a huge value never reaches the conversion.
  const double clamped = std::clamp(value, 0.0, static_cast<double>(std::max(dayCount() - 1, 0)));
  return static_cast<int>(std::lround(clamped));
}

// The model's index comes first, then the last page recorded here, and the viewport's position
// only when neither is set, so an unfinished drag does not change where a step starts.
int CalendarNavigationController::currentNavigationIndex(const DayPagerPort& pageController) const {
  if (calendarService.dayIndex() != -1) return currentModelIndex();
  if (lastKnownPage) return clampIndex(*lastKnownPage);
  return currentViewportIndex(pageController);
}

// True once the last visible column shows the last day: with 7 days and 3 per page that is from
// index 4 on, as 4 + 3 - 1 = 6. False when there are no days.
bool CalendarNavigationController::isAtRightEdge(int index) const {
  const int length = dayCount();
  return length > 0 && index + calendarService.daysPerPage() - 1 >= length - 1;
}

void CalendarNavigationController::syncLastKnownPage(int index) {
  // A negative index means no day is selected, and the page recorded before is kept.
  if (index >= 0) lastKnownPage = index;
}

void CalendarNavigationController::syncModelWithTarget(int target) {
  syncLastKnownPage(target);
  calendarService.setDayIndex(target);
}

// Identifies the loaded range by its last date and its day count, so that a preload which brought
// nothing is not repeated until one of them changes.
std::optional<std::pair<std::string, int>> CalendarNavigationController::rightEdgeKey() const {
  if (calendarService.foodDays().empty()) return std::nullopt;
  const auto& last = calendarService.foodDays().back();
  return std::make_pair(last->deliveryDate.value_or(""), dayCount());
}

bool CalendarNavigationController::signedIn() const {
  return authenticationService.currentUser != nullptr;
}

// ---- queue and edge loads ----

Future<void> CalendarNavigationController::runNavigationAction(
    std::function<Future<void>()> action) {
  // The caller gets the step with its failure, while the queue keeps a tail that swallows it;
  // otherwise one failed step would make the await in runQueued throw for the steps behind it.
  Future<void> step = runQueued(navigationQueue, std::move(action));
  navigationQueue = withoutFailure(step);
  return step;
}

Future<void> CalendarNavigationController::runQueued(Future<void> previous,
                                                     std::function<Future<void>()> action) {
  std::weak_ptr<int> life = life_;
  co_await previous;
  if (life.expired()) co_return;
  isNavigating = true;
  // The failure is held back so that isNavigating is cleared before the caller sees it.
  std::exception_ptr failure;
  try {
    Future<void> running = action();
    co_await running;
  } catch (...) {
    failure = std::current_exception();
  }
  if (life.expired()) co_return;
  isNavigating = false;
  if (failure) std::rethrow_exception(failure);
}

Future<void> CalendarNavigationController::runWithFallback(std::function<Future<void>()> load) {
  // A load asked for while another runs ends at once without an error, so callers cannot take
  // completion as a sign that days were added.
  if (isEdgeLoadRunning) co_return;
  std::weak_ptr<int> life = life_;
  isEdgeLoadRunning = true;
  std::exception_ptr failure;
  try {
    Future<void> running = load();
    co_await running;
  } catch (...) {
    failure = std::current_exception();
  }
  // The flag belongs to the controller and is touched only while that lives; the failure is passed
  // on either way.
  if (!life.expired()) isEdgeLoadRunning = false;
  if (failure) std::rethrow_exception(failure);
}

// ---- moving the viewport ----

Future<void> CalendarNavigationController::forceViewportToIndex(DayPagerRef pageController,
                                                                int target) {
  // Animates to the target, then checks up to four frames and jumps again whenever the page is
  // more than 0.05 off. If all four checks had to correct it, the scroll position is set in pixels
  // as a last resort.
  std::weak_ptr<int> life = life_;
  DayPagerPort* pager = pageController.get();
  if (pager == nullptr || !pager->hasClient()) co_return;
  bool animationFailed = false;
  try {
    Future<void> animation = pager->animateToPage(target, kStepAnimationMs, ui::Curve::decelerate);
    co_await animation;
  } catch (...) {
    animationFailed = true;
  }
  if (life.expired()) co_return;
  if (animationFailed && (pager = pageController.get()) != nullptr) {
    jumpIgnoringFailure(pager, target);
  }
  int corrections = 0;
  for (int check = 0; check < 4; ++check) {
    co_await frames_.endOfFrame();
    if (life.expired()) co_return;
    // Fetched again after the wait, because the pager may have gone or lost its client during the
    // frame.
    pager = pageController.get();
    if (pager == nullptr || !pager->hasClient()) co_return;
    if (!isOff(pager, target, 0.05)) break;
    jumpIgnoringFailure(pager, target);
    ++corrections;
  }
  if (corrections < 4) co_return;
  // The page jump did not take: place the pixels themselves.
  pager = pageController.get();
  if (pager == nullptr || !pager->hasClient()) co_return;
  const double pageExtent = pager->viewportExtent() * pager->viewportFraction();
  // The extent must be positive and the bounds ordered before the clamp below. Page 3 at an extent
  // of 500 asks for 1500 pixels; with a maximum of 1200 it lands on 1200.
  if (!std::isfinite(pageExtent) || !(pageExtent > 0)) co_return;
  const double lo = pager->minScrollExtent(), hi = pager->maxScrollExtent();
  if (!std::isfinite(lo) || !std::isfinite(hi) || hi < lo) co_return;
  try {
    pager->jumpToPixels(std::clamp(target * pageExtent, lo, hi));
  } catch (...) {
  }
  co_await frames_.endOfFrame();
}

Future<void> CalendarNavigationController::stabilizeViewportToTarget(DayPagerRef pageController,
                                                                     int target) {
  std::weak_ptr<int> life = life_;
  if (!pageController.hasClient()) co_return;
  // Watches for a late layout moving the page away after the model was set. The first frame found
  // within 0.05 of the target ends the watch, and at most five frames are spent.
  for (int check = 0; check < 5; ++check) {
    co_await frames_.endOfFrame();
    if (life.expired()) co_return;
    DayPagerPort* pager = pageController.get();
    if (pager == nullptr || !pager->hasClient()) co_return;
    if (!isOff(pager, target, 0.05)) co_return;
    jumpIgnoringFailure(pager, target);
  }
}

Future<void> CalendarNavigationController::animateAndEnsurePage(DayPagerRef pageController,
                                                                int target) {
  std::weak_ptr<int> life = life_;
  DayPagerPort* pager = pageController.get();
  if (pager == nullptr || !pager->hasClient()) co_return;
  const int index = currentNavigationIndex(*pager);
  // Already there by the model: the index is recorded again, but the viewport is not moved.
  if (target == index) {
    syncModelWithTarget(target);
    co_return;
  }
  // The step starts where the model stands, not where a stray drag left the viewport.
  if (currentViewportIndex(*pager) != index) {
    // With the model at 3, the viewport dragged to 5 and a target of 4, the pager goes back to 3
    // first and then forward to 4, so the user sees a step in the direction asked for.
    Future<void> toIndex = forceViewportToIndex(pageController, index);
    co_await toIndex;
    if (life.expired()) co_return;
  }
  Future<void> toTarget = forceViewportToIndex(pageController, target);
  co_await toTarget;
  if (life.expired()) co_return;
  syncModelWithTarget(target);
  Future<void> stable = stabilizeViewportToTarget(pageController, target);
  co_await stable;
}

// ---- day steps ----

Future<void> CalendarNavigationController::goToNextDay(DayPagerRef pageController,
                                                       LoadingEvent loadingEvent) {
  if (!pageController.hasClient()) return Future<void>::ready();
  // The loading event is copied as it was at the call, though the step may run later, behind
  // others in the queue. A load started meanwhile is caught by isEdgeLoadRunning in
  // runWithFallback.
  return runNavigationAction([this, pageController, loadingEvent]() {
    return dayStep(pageController, loadingEvent, true);
  });
}

Future<void> CalendarNavigationController::goToPreviousDay(DayPagerRef pageController,
                                                           LoadingEvent loadingEvent) {
  if (!pageController.hasClient()) return Future<void>::ready();
  return runNavigationAction([this, pageController, loadingEvent]() {
    return dayStep(pageController, loadingEvent, false);
  });
}

// Away from the edge the step moves first and loads afterwards; at the edge it has to load before
// there is a day to move to. With 7 days and 3 per page, next from index 3 moves to 4 and then
// loads, while next from 4 loads and then moves to 5.
Future<void> CalendarNavigationController::dayStep(DayPagerRef pageController,
                                                   LoadingEvent loadingEvent, bool next) {
  std::weak_ptr<int> life = life_;
  DayPagerPort* pager = pageController.get();
  if (pager == nullptr) co_return;
  const int index = currentNavigationIndex(*pager);
  const int oldLength = dayCount();
  const bool atEdge = next ? isAtRightEdge(index) && oldLength > 0 : isAtLeftEdge(index);
  const bool canLoad = !isLoading(loadingEvent) && signedIn();
  if (!atEdge) {
    const int target = std::clamp(index + (next ? 1 : -1), 0, std::max(oldLength - 1, 0));
    // Also ends a next step when there are no days: the target is clamped to 0, which is the index
    // already.
    if (target == index) co_return;
    Future<void> moved = animateAndEnsurePage(pageController, target);
    co_await moved;
    if (life.expired()) co_return;
    // The step reached an end: the week beyond is loaded behind it.
    const bool reachedEdge = next ? isAtRightEdge(target) : isAtLeftEdge(target);
    // Sign-in is tested again because the user may have signed out during the animation.
    if (reachedEdge && canLoad && signedIn()) {
      std::shared_ptr<User> user = authenticationService.currentUser;
      std::function<Future<void>()> load = [this, user, next]() {
        return next ? calendarService.loadNextWeek(user) : calendarService.loadPreviousWeek(user);
      };
      Future<void> loaded = runWithFallback(std::move(load));
      // Awaited inside the queued step, so a following step starts with the new week's days
      // already counted.
      co_await loaded;
    }
    co_return;
  }
  if (!canLoad) co_return;
  std::function<Future<void>()> loadAndMove = [this, pageController, next]() {
    return loadAndStep(pageController, next);
  };
  // The load and the move share one guarded run, which keeps settled pages and preloads from
  // starting another load until the viewport has arrived.
  Future<void> done = runWithFallback(std::move(loadAndMove));
  co_await done;
}

Future<void> CalendarNavigationController::loadAndStep(DayPagerRef pageController, bool next) {
  std::weak_ptr<int> life = life_;
  std::shared_ptr<User> user = authenticationService.currentUser;
  const int oldLength = dayCount();
  Future<void> load =
      next ? calendarService.loadNextWeek(user) : calendarService.loadPreviousWeek(user);
  co_await load;
  if (life.expired()) co_return;
  // The pager lays the new days out before a position is read.
  co_await frames_.endOfFrame();
  if (life.expired() || !isMounted() || !pageController.hasClient()) co_return;
  // The load brought no further days, so the viewport and the model stay where they are.
  if (dayCount() <= oldLength) co_return;
  // A week put in front has moved the current day to a higher index.
  const int model = currentModelIndex();
  // Read after the load, not before. If 7 days were put in front of day 0, the model now stands at
  // 7 and the previous day is 6; after a next load from index 4 the target is 5.
  const int target = clampIndex(next ? model + 1 : model - 1);
  if (target == model) co_return;
  Future<void> toTarget = forceViewportToIndex(pageController, target);
  co_await toTarget;
  if (life.expired()) co_return;
  syncModelWithTarget(target);
  Future<void> stable = stabilizeViewportToTarget(pageController, target);
  co_await stable;
}

// ---- settled pages and preloading ----

Future<void> CalendarNavigationController::handleViewportIndexChange(LoadingEvent loadingEvent,
                                                                     int index) {
  // The first page reported only sets the starting point, as there is no earlier one to tell a
  // direction from.
  const bool known = lastKnownPage.has_value();
  const int previous = lastKnownPage.value_or(index);
  lastKnownPage = index;
  // The model follows the viewport even when the conditions below rule out a load.
  calendarService.setDayIndex(index);
  if (!known || previous == index || isEdgeLoadRunning || isLoading(loadingEvent) || !signedIn()) {
    co_return;
  }
  std::shared_ptr<User> user = authenticationService.currentUser;
  // The direction counts as well as the edge: with 7 days and 3 per page, going from 5 to 4 is
  // still at the right edge but loads nothing there, because the user is moving away from it.
  const bool previousWeek = index < previous && isAtLeftEdge(index);
  const bool nextWeek = previous < index && isAtRightEdge(index);
  if (!previousWeek && !nextWeek) co_return;
  std::function<Future<void>()> load = [this, user, previousWeek]() {
    return previousWeek ? calendarService.loadPreviousWeek(user)
                        : calendarService.loadNextWeek(user);
  };
  Future<void> loaded = runWithFallback(std::move(load));
  co_await loaded;
}

Future<void> CalendarNavigationController::preloadRightEdgeIfNeeded(bool hasClient,
                                                                    std::function<void()> onLoaded,
                                                                    LoadingEvent loadingEvent) {
  if (isLoading(loadingEvent) || isEdgeLoadRunning || calendarService.foodDays().empty()) {
    co_return;
  }
  if (!isAtRightEdge(currentModelIndex()) || !signedIn()) co_return;
  // This same range was already tried and gave no new days; without the test, repeated calls would
  // request the week again each time.
  if (emptyPreloadEdge_ && emptyPreloadEdge_ == rightEdgeKey()) co_return;
  std::function<Future<void>()> load = [this, hasClient, onLoaded]() {
    // Without a client at the time of the call the week is still loaded, but nobody is notified.
    return loadNextWeekAndNotify(hasClient ? onLoaded : std::function<void()>());
  };
  Future<void> loaded = runWithFallback(std::move(load));
  co_await loaded;
}

Future<void> CalendarNavigationController::loadNextWeekAndNotify(std::function<void()> onLoaded) {
  std::weak_ptr<int> life = life_;
  const int oldLength = dayCount();
  std::shared_ptr<User> user = authenticationService.currentUser;
  // Taken before the load, so that an empty result is remembered for the range it was asked from.
  const auto edge = rightEdgeKey();
  Future<void> load = calendarService.loadNextWeek(user);
  co_await load;
  if (life.expired()) co_return;
  if (dayCount() <= oldLength) {
    emptyPreloadEdge_ = edge;
    co_return;
  }
  emptyPreloadEdge_.reset();
  if (!isMounted() || !onLoaded) co_return;
  onLoaded();
  // The callback is the caller's code and may destroy the controller, so members are not touched
  // before this test.
  if (life.expired()) co_return;
  // Records the index the model has after the load, which may have shifted it, so that the next
  // settled page is compared with the right day.
  syncLastKnownPage(calendarService.dayIndex());
}

}  // namespace mensalo

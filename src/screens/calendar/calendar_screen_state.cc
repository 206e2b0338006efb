/*
 * Keeps the pager's visible page and the calendar service's current day in step. Service changes
 * come in through listen(), are noted in stale and correct the viewport where needed, then the
 * render callback runs; settled pages and day buttons go the other way, through
 * navigationController. Much of this waits for a frame or a load, so the continuations hold a weak
 * life token and test it before they touch a member. Until setPageController() has supplied a
 * pager, alignment calls do nothing.
 */
#include "src/screens/calendar/calendar_screen_state.h"

#include <algorithm>
#include <cmath>

#include "src/models/user.h"
#include "src/services/authentication_service.h"
#include "src/services/calendar_dates.h"
#include "src/services/calendar_service.h"

namespace mensalo {
namespace {

bool isLoading(const LoadingEvent& e) {
  return e.isLoadingPreviousWeek || e.isLoadingWeek || e.isLoadingNextWeek;
}

bool isWeekend(const TZDateTime& day) {
  const date::weekday w{date::sys_days(CalendarDates::berlinDate(day))};
  return w == date::Saturday || w == date::Sunday;
}

bool startsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

}  // namespace

// The navigation controller is given this->isMounted because the parameter of that name has
// already been moved from. Members are initialised in the order of their declaration, so isMounted
// has to be declared before navigationController.
CalendarScreenState::CalendarScreenState(CalendarService& calendarService,
                                         AuthenticationService& authenticationService,
                                         FrameWaiter& frames, std::function<bool()> isMounted)
    : calendarService(calendarService),
      authenticationService(authenticationService),
      frames(frames),
      isMounted(std::move(isMounted)),
      navigationController(calendarService, authenticationService, frames, this->isMounted) {}

CalendarScreenState::~CalendarScreenState() = default;

// One column for each full 330 pixels, held between one and five: 700 gives 2, 1100 gives 3, and
// 200 still gives 1. Five start at 1500, where the division alone would stay at 4 up to 1649.
int CalendarScreenState::daysPerPageForWidth(int width) {
  if (width >= 1500) return 5;
  return std::clamp(width / 330, 1, 5);
}

// The service's index made usable as a page: -1, a current day that is not loaded, becomes 0, and
// so does an empty list. As 0 can also mean the first day, code that must tell these apart reads
// dayIndex() itself.
int CalendarScreenState::modelIndex() const {
  const int index = calendarService.dayIndex();
  const int length = static_cast<int>(calendarService.foodDays().size());
  return index < 0 ? 0 : std::clamp(index, 0, std::max(length - 1, 0));
}

// ---- the service's changes ----

void CalendarScreenState::listen(std::function<void()> render) {
  render_ = std::move(render);
  // The order event already pending is taken over here; later ones arrive as orderPending changes.
  pendingOrderEvent = calendarService.pendingOrderEvent();
  std::weak_ptr<int> life = life_;
  changeSubscription =
      calendarService.onChange().listen([this, life](const CalendarChange& change) {
        if (life.expired()) return;
        // Also while the page is out of the window: what a change touched shows once it is back.
        apply(change);
        renderNow();
      });
}

void CalendarScreenState::renderNow() {
  if (render_ && isMounted()) render_();
}

void CalendarScreenState::apply(const CalendarChange& change) {
  using Kind = CalendarChange::Kind;
  // Done before the switch so that the kinds ending in the default branch reach the card marks
  // too.
  stale.cards.add(change);
  switch (change.kind) {
    case Kind::foodDays:
      if (change.days) {
        stale.days = true;
        stale.header = true;
      }
      onFoodDaysChanged();
      normalizeAfterFrameIfNeeded();
      break;
    case Kind::loading:
      stale.header = true;
      // Stored here as well, because onLoadingChanged() returns before its own assignment while
      // the page is not mounted.
      loadingEvent = change.loading;
      onLoadingChanged(change.loading);
      break;
    case Kind::currentDay:
      stale.header = true;
      onCurrentDayChanged();
      break;
    case Kind::daysPerPage:
      stale.header = true;
      break;
    case Kind::orderPending:
      pendingOrderEvent = change.pending;
      break;
    default:
      // The writer of the current day goes on from there itself; the cart shows in the cart
      // bar, which counts it itself.
      break;
  }
}

void CalendarScreenState::normalizeAfterFrameIfNeeded() {
  // A current day that the loaded weeks do not hold (a weekend day without meals) is repaired
  // once the pages stand.
  if (calendarService.foodDays().empty() || calendarService.dayIndex() != -1) return;
  std::weak_ptr<int> life = life_;
  frames.afterNextFrame([this, life] {
    if (alive(life)) unawaited(normalizeInvalidStartupSelection());
  });
}

// ---- start-up ----

TZDateTime CalendarScreenState::resolveStartupRequestedDeliveryDate() const {
  const TZDateTime& current = calendarService.currentDay();
  return isWeekend(current) ? CalendarService::getNextMonday(current) : current;
}

// Loads the first week unless days are present, a load is running or nobody is signed in. Its own
// flag covers the time in which loadingEvent does not yet report the load, so a second call cannot
// start another.
Future<void> CalendarScreenState::ensureInitialWeekLoaded() {
  if (initialWeekLoadInFlight || !calendarService.foodDays().empty() || isLoading(loadingEvent)) {
    co_return;
  }
  std::shared_ptr<User> user = authenticationService.currentUser;
  if (!user) co_return;
  std::weak_ptr<int> life = life_;
  initialWeekLoadInFlight = true;
  // The error is set aside so that the flag is cleared after success and failure alike before the
  // caller gets the error. Otherwise a failed load would block every later attempt.
  std::exception_ptr failure;
  try {
    co_await calendarService.loadWeek(user, resolveStartupRequestedDeliveryDate());
  } catch (...) {
    failure = std::current_exception();
  }
  if (life.expired()) co_return;
  initialWeekLoadInFlight = false;
  if (failure) std::rethrow_exception(failure);
}

// Repairs a current day that the loaded weeks do not hold. A weekday falls back to the first
// loaded day; a weekend day moves to the next Monday, whose week is loaded if necessary. The
// conditions are tested again here because a frame has passed since the repair was asked for.
Future<void> CalendarScreenState::normalizeInvalidStartupSelection() {
  CalendarService& service = calendarService;
  if (!isMounted() || service.foodDays().empty() || service.dayIndex() != -1) co_return;
  if (!isWeekend(service.currentDay())) {
    service.setDayIndex(0);
    co_return;
  }
  const TZDateTime monday = CalendarService::getNextMonday(service.currentDay());
  if (!CalendarDates::isSameDay(monday, service.currentDay())) service.setCurrentDay(monday);
  // Moving to Monday can be enough by itself, when that week is already among the loaded ones.
  if (service.dayIndex() != -1) {
    stale.header = true;
    renderNow();
    navigationController.syncLastKnownPage(service.dayIndex());
    ensureViewportMatchesModel(true, "startup-normalize-existing-day");
    co_return;
  }
  std::shared_ptr<User> user = authenticationService.currentUser;
  if (!user || isLoading(loadingEvent)) {
    service.setDayIndex(0);
    co_return;
  }
  std::weak_ptr<int> life = life_;
  try {
    co_await service.loadWeek(user, monday);
  } catch (...) {
    // The service reports a failed load.
  }
  if (!alive(life)) co_return;
  // Also reached after a failed load: if Monday is still not found, the first loaded day is taken.
  if (service.dayIndex() == -1) {
    service.setDayIndex(0);
  } else {
    navigationController.syncLastKnownPage(service.dayIndex());
    ensureViewportMatchesModel(true, "startup-normalize-loaded-week");
  }
}

// ---- hooks ----

void CalendarScreenState::startStartupSettleTimer() {
  std::weak_ptr<int> life = life_;
  // A repeated call starts the wait afresh. Until it ends, a settled page below the current day is
  // sent back, unless a day button or an accepted page change sets startupSettled sooner.
  startupSettleTimer.cancel();
  startupSettleTimer.start(kStartupSettleMs, [this, life]() {
    if (alive(life)) startupSettled = true;
  });
}

void CalendarScreenState::setPageController(DayPagerPort& pager, int daysPerPage) {
  const int n = std::clamp(daysPerPage, 1, 5);
  // The same pager with the same number of days is only aligned again, which keeps repeated calls
  // from resetting it.
  if (pageController.get() == &pager && pageControllerDaysPerPage == n) {
    calendarService.setDaysPerPage(n);
    navigationController.syncLastKnownPage(modelIndex());
    ensureViewportMatchesModel(true, "");
    return;
  }
  pageController = DayPagerRef(&pager);
  pager.setDaysPerPage(n, modelIndex());
  pageControllerDaysPerPage = n;
  calendarService.setDaysPerPage(n);
  const int length = static_cast<int>(calendarService.foodDays().size());
  // The first alignment stays owed while there are no days, or while the current day is too near
  // the end to be the leftmost of a full page. More loaded days can settle both cases.
  needsInitialAlignment =
      length == 0 || !isIndexRepresentable(length, calendarService.dayIndex(), n);
  navigationController.syncLastKnownPage(modelIndex());
  std::weak_ptr<int> life = life_;
  DayPagerRef built = pageController;
  frames.afterNextFrame([this, life, built]() {
    // If another pager has taken this one's place before the frame comes, the request ends here.
    if (!alive(life) || built.get() == nullptr || built.get() != pageController.get()) return;
    unawaited(navigationController.preloadRightEdgeIfNeeded(
        built.hasClient(), [this]() { jumpToCurrentDayIndex(); }, loadingEvent));
  });
}

// The pager's state and the loading event are read when the frame comes, not when it is asked for.
void CalendarScreenState::preloadRightEdgeAfterFrame() {
  std::weak_ptr<int> life = life_;
  frames.afterNextFrame([this, life]() {
    if (!alive(life)) return;
    unawaited(navigationController.preloadRightEdgeIfNeeded(
        pageController.hasClient(), [this]() { jumpToCurrentDayIndex(); }, loadingEvent));
  });
}

void CalendarScreenState::onFoodDaysChanged() {
  if (!isMounted()) return;
  // This catches a viewport that is a whole page or more off, as when days added in front shift
  // the indexes. The initial alignment after it insists on an exact match.
  realignViewportIfNeeded();
  ensureViewportAlignedAfterInitialDataLoad();
  preloadRightEdgeAfterFrame();
}

void CalendarScreenState::onLoadingChanged(const LoadingEvent& event) {
  if (!isMounted()) return;
  loadingEvent = event;
  // Nothing is moved while any of the three weeks is loading; the event that clears the last flag
  // leads to the realignment one frame later.
  if (isLoading(event)) return;
  std::weak_ptr<int> life = life_;
  frames.afterNextFrame([this, life]() {
    if (!alive(life)) return;
    realignViewportIfNeeded();
    ensureViewportAlignedAfterInitialDataLoad();
    unawaited(navigationController.preloadRightEdgeIfNeeded(
        pageController.hasClient(), [this]() { jumpToCurrentDayIndex(); }, loadingEvent));
  });
}

// The first check gives way to a scroll in progress, but the confirming attempt it may schedule
// runs even during one.
void CalendarScreenState::onCurrentDayChanged() {
  if (!isMounted()) return;
  std::weak_ptr<int> life = life_;
  frames.afterNextFrame([this, life]() {
    if (alive(life)) ensureViewportMatchesModel(false, "current-day-change");
  });
}

// Decides whether a settled page is a new choice of day or a side effect. Pages that fall back
// during start-up, lie far off during a load or run against the last day button are put back; what
// remains goes to the navigation controller. While that controller is navigating, the page is only
// recorded.
void CalendarScreenState::handleSettledPageChanged(int page) {
  if (!isMounted()) return;
  if (navigationController.isNavigating) {
    navigationController.syncLastKnownPage(page);
    return;
  }
  const int model = modelIndex();
  // Only a page below the model is doubted here: a pager that settles at 0 while the model is at 4
  // is sent back to 4, while page 5 goes on to the next checks.
  if ((!startupSettled || !isModelIndexRepresentable()) && page < model) {
    ensureViewportMatchesModel(true, "startup-settle-onPageChanged");
    return;
  }
  // With one day per page a move by a single day still counts during a load and a jump of two is
  // put back; with five per page the limit is five.
  if (isLoading(loadingEvent) &&
      std::abs(page - model) >= std::max(calendarService.daysPerPage(), 2)) {
    ensureViewportMatchesModel(true, "loading-window-onPageChanged");
    return;
  }
  if (isStrayRollbackPageChange(model, page)) {
    navigationController.syncLastKnownPage(model);
    ensureViewportMatchesModel(true, "guarded-rollback-onPageChanged");
    return;
  }
  startupSettled = true;
  unawaited(navigationController.handleViewportIndexChange(loadingEvent, page));
}

// ---- day buttons ----

Future<void> CalendarScreenState::nextDayAction() {
  return dayAction(ProgrammaticNavigationDirection::next);
}

Future<void> CalendarScreenState::previousDayAction() {
  return dayAction(ProgrammaticNavigationDirection::previous);
}

// Runs one button step and then aligns twice, at once and again a frame later. The direction is
// marked before the step starts, so page changes it causes can already be judged by it.
Future<void> CalendarScreenState::dayAction(ProgrammaticNavigationDirection direction) {
  if (pageController.get() == nullptr) co_return;
  std::weak_ptr<int> life = life_;
  const bool next = direction == ProgrammaticNavigationDirection::next;
  markProgrammaticNavigation(direction);
  DayPagerRef pager = pageController;
  // A copy, so the step works with the loading state at the time of the press even if an event
  // arrives before it ends.
  LoadingEvent loading = loadingEvent;
  // Named first: GCC 12 misplaces lambdas built inside an awaited expression.
  std::function<Future<void>()> step = [this, next, pager, loading]() {
    return next ? navigationController.goToNextDay(pager, loading)
                : navigationController.goToPreviousDay(pager, loading);
  };
  Future<void> stepped = runProgrammaticNavigation(std::move(step));
  co_await stepped;
  if (!alive(life)) co_return;
  const std::string reason = next ? "programmatic-navigation-next" : "programmatic-navigation-prev";
  ensureViewportMatchesModel(true, reason);
  frames.afterNextFrame([this, life, reason]() {
    if (alive(life)) ensureViewportMatchesModel(true, reason + "-post-frame");
  });
}

void CalendarScreenState::markProgrammaticNavigation(ProgrammaticNavigationDirection direction) {
  startupSettled = true;
  programmaticNavigationAt = Scheduler::current().now();
  programmaticNavigationDirection = direction;
}

void CalendarScreenState::clearProgrammaticNavigationGuard() {
  programmaticNavigationAt.reset();
  programmaticNavigationDirection.reset();
}

bool CalendarScreenState::isInProgrammaticNavigationGuardWindow() const {
  if (!programmaticNavigationAt) return false;
  return Scheduler::current().now() - *programmaticNavigationAt <= kProgrammaticNavigationGuardMs;
}

// A page that settles against the direction of the last button press within the guard time. After
// next, with the model at 6, page 5 is stray and page 7 is not; after previous, page 7 is stray
// and page 5 is not.
bool CalendarScreenState::isStrayRollbackPageChange(int modelIndex, int page) const {
  if (!isInProgrammaticNavigationGuardWindow() || !programmaticNavigationDirection) return false;
  if (*programmaticNavigationDirection == ProgrammaticNavigationDirection::next) {
    return page < modelIndex;
  }
  return page > modelIndex;
}

// The action is taken by value, so it and the pager it captured live in the coroutine's frame
// until the step is done.
Future<void> CalendarScreenState::runProgrammaticNavigation(std::function<Future<void>()> action) {
  Future<void> running = action();
  co_await running;
}

// ---- alignment ----

double CalendarScreenState::currentViewportPage(const DayPagerPort* pageController,
                                                double fallback) {
  return currentViewportPageValue(pageController, fallback);
}

// Tells whether a day can stand leftmost with a full page after it. With 7 days and 3 per page the
// indexes 0 to 4 can, 5 and 6 cannot; with fewer days than a page holds only 0 can. An index of -1
// counts as 0.
bool CalendarScreenState::isIndexRepresentable(int length, int index, int daysPerPage) {
  if (length <= 0) return false;
  const int clamped = std::clamp(index, 0, std::max(length - 1, 0));
  return clamped <= std::max(length - daysPerPage, 0);
}

bool CalendarScreenState::isModelIndexRepresentable(std::optional<int> modelDayIndex) const {
  return isIndexRepresentable(static_cast<int>(calendarService.foodDays().size()),
                              modelDayIndex.value_or(calendarService.dayIndex()),
                              calendarService.daysPerPage());
}

// Jumps the pager to the model's page unless it is already there, has no client or is being
// navigated. The reason is more than a label, since its prefix decides whether the jump is put
// off, and retryAttempt limits the follow-ups.
void CalendarScreenState::ensureViewportMatchesModel(bool allowWhileScrolling, std::string reason,
                                                     int retryAttempt) {
  DayPagerPort* pager = pageController.get();
  if (pager == nullptr || !pager->hasClient()) return;
  if (navigationController.isNavigating) return;
  if (!allowWhileScrolling && pager->isScrolling()) return;
  const int target = modelIndex();
  // The page can be fractional: 3.4 against a target of 3 differs by 0.4 and leads to a jump. The
  // target is also the fallback, so wherever the fallback is returned the difference is 0 and
  // nothing moves.
  const double diff = currentViewportPage(pager, target) - target;
  if (std::abs(diff) <= 0.001) return;
  // The confirming attempt keeps the prefix but arrives with attempt 1, so it passes this test and
  // jumps.
  if (startsWith(reason, "current-day-change") && retryAttempt == 0) {
    // The current day just changed: the pager is given a frame to take in the new days first.
    scheduleAlignmentAttempt(reason + "-confirm", retryAttempt);
    return;
  }
  try {
    pager->jumpToPage(target);
  } catch (...) {
    if (retryAttempt < kLastAlignmentAttempt) {
      scheduleAlignmentAttempt(reason + "-jump-failed", retryAttempt);
    }
    return;
  }
  navigationController.syncLastKnownPage(target);
  // A jump that succeeded is looked at again a frame later, at most up to attempt 2; the chain
  // ends sooner if the page has held.
  if (allowWhileScrolling && retryAttempt < 2) {
    scheduleAlignmentAttempt(reason + "-verify", retryAttempt);
  }
}

// Follow-ups run with scrolling allowed, whatever the first call asked for. The reason gains a
// suffix each time, as in "current-day-change-confirm-verify", and the rising attempt number ends
// the chain.
void CalendarScreenState::scheduleAlignmentAttempt(std::string reason, int retryAttempt) {
  if (retryAttempt >= kLastAlignmentAttempt) return;
  std::weak_ptr<int> life = life_;
  frames.afterNextFrame([this, life, reason, next = retryAttempt + 1]() {
    if (alive(life)) ensureViewportMatchesModel(true, reason, next);
  });
}

// True when the viewport is at least one page away from the model. With 3 days per page and a
// target of 5, a viewport at 2.4 rounds to 2 and is realigned, while 2.6 rounds to 3 and is left
// alone.
bool CalendarScreenState::shouldRealignViewportAfterDataChange() const {
  const DayPagerPort* pager = pageController.get();
  if (pager == nullptr || !pager->hasClient()) return false;
  const int target = modelIndex();
  const double page = currentViewportPage(pager, target);
  const double length = static_cast<double>(calendarService.foodDays().size());
  // Rounded only once it is known to be a page that can exist.
  const int viewport = static_cast<int>(std::lround(std::clamp(page, -1.0, length + 1)));
  return std::abs(target - viewport) >= std::max(calendarService.daysPerPage(), 1);
}

void CalendarScreenState::realignViewportIfNeeded() {
  if (!shouldRealignViewportAfterDataChange()) return;
  DayPagerPort* pager = pageController.get();
  if (pager == nullptr || !pager->hasClient() || navigationController.isNavigating) return;
  // During a scroll the whole question is put again on the next frame, so a scroll that ends near
  // enough causes no jump.
  if (pager->isScrolling()) {
    std::weak_ptr<int> life = life_;
    frames.afterNextFrame([this, life]() {
      if (alive(life)) realignViewportIfNeeded();
    });
    return;
  }
  navigationController.syncLastKnownPage(calendarService.dayIndex());
  jumpToCurrentDayIndex(true);
}

void CalendarScreenState::jumpToCurrentDayIndex(bool allowWhileScrolling) {
  ensureViewportMatchesModel(allowWhileScrolling, "jumpToCurrentDayIndex");
}

void CalendarScreenState::retryInitialAlignmentAfterFrame() {
  // One waiting retry is enough however many reactions ask for it.
  if (initialAlignmentRetryPending_) return;
  initialAlignmentRetryPending_ = true;
  std::weak_ptr<int> life = life_;
  frames.afterNextFrame([this, life]() {
    // Only the object's life is tested before the flag is cleared. If an unmounted page left it
    // set, no further retry could ever be queued.
    if (life.expired()) return;
    initialAlignmentRetryPending_ = false;
    if (isMounted()) ensureViewportAlignedAfterInitialDataLoad();
  });
}

// Carries out the first alignment that setPageController() left owed, trying again frame by frame
// until the page matches or the misses run out.
void CalendarScreenState::ensureViewportAlignedAfterInitialDataLoad() {
  if (!needsInitialAlignment) return;
  DayPagerPort* pager = pageController.get();
  if (pager == nullptr || !pager->hasClient() || calendarService.foodDays().empty() ||
      !isModelIndexRepresentable()) {
    // Waits for data that can be shown; the wait asks for no frame.
    retryInitialAlignmentAfterFrame();
    return;
  }
  if (navigationController.isNavigating) {
    retryInitialAlignmentAfterFrame();
    return;
  }
  ensureViewportMatchesModel(true, "initial-data-sync");
  const int target = modelIndex();
  pager = pageController.get();
  // Written as a negated test so that a page that is not a number counts as a miss too.
  if (!(std::abs(currentViewportPage(pager, target) - target) <= 0.001)) {
    // A pager that will not go there is left usable where it stands.
    if (++initialAlignmentMisses_ > kLastAlignmentAttempt) {
      initialAlignmentMisses_ = 0;
      needsInitialAlignment = false;
      return;
    }
    retryInitialAlignmentAfterFrame();
    return;
  }
  initialAlignmentMisses_ = 0;
  // While the pager still scrolls the flag stays set and no retry is queued; the next change of
  // days or end of loading checks again.
  if (pager != nullptr && !pager->isScrolling()) needsInitialAlignment = false;
  navigationController.syncLastKnownPage(target);
}

}  // namespace mensalo

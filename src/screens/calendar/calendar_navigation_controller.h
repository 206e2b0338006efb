#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "mensalo/async/future.h"
#include "src/services/loading_event.h"
#include "src/widgets/day_pager_port.h"

namespace mensalo {

class AuthenticationService;
class CalendarService;

// The direction of a day-button navigation.
enum class ProgrammaticNavigationDirection { previous, next };

// The viewport's page as the controllers read it: without a client, the fallback; else the
// position's page and the page counted from pixels, the latter where the two differ by more than
// 0.2. Values that are not finite (a row not laid out yet) count as unknown.
double currentViewportPageValue(const DayPagerPort* pageController, double fallback);

// Moves the calendar's day pager one day forward or back, keeps the service's current day in
// step with the page the viewport settles on and loads the next or the previous week when the
// viewport reaches an end of the loaded days. Day steps run one after another; at most one edge
// load runs at a time; every move is checked frame by frame until the viewport stands on its
// target.
//
// The calendar screen makes one for its lifetime. The pager it passes may be replaced between
// calls (a new one when the days per page change); a step that waits finds a pager that is gone
// without a client and ends.
class CalendarNavigationController {
 public:
  // The length of the moving animation of a day step.
  static constexpr int kStepAnimationMs = 250;

  CalendarNavigationController(CalendarService& calendarService,
                               AuthenticationService& authenticationService, FrameWaiter& frames,
                               std::function<bool()> isMounted);
  ~CalendarNavigationController();
  CalendarNavigationController(const CalendarNavigationController&) = delete;
  CalendarNavigationController& operator=(const CalendarNavigationController&) = delete;

  CalendarService& calendarService;
  AuthenticationService& authenticationService;
  std::function<bool()> isMounted;
  bool isEdgeLoadRunning = false;
  // The page the viewport is known to show; matters while the current day is not loaded.
  std::optional<int> lastKnownPage;
  // A queued day step runs.
  bool isNavigating = false;
  // Tail of the queue of day steps.
  Future<void> navigationQueue = Future<void>::ready();

  // Queue one day step and complete when it has run. The loading event is the one the screen
  // held when the button was pressed.
  Future<void> goToNextDay(DayPagerRef pageController, LoadingEvent loadingEvent);
  Future<void> goToPreviousDay(DayPagerRef pageController, LoadingEvent loadingEvent);
  // The viewport settled on the page: it becomes the current day; at an end of the loaded days
  // the week beyond is loaded.
  Future<void> handleViewportIndexChange(LoadingEvent loadingEvent, int index);
  // Loads the next week when the current day stands at the right end; onLoaded runs when that
  // added days.
  Future<void> preloadRightEdgeIfNeeded(bool hasClient, std::function<void()> onLoaded,
                                        LoadingEvent loadingEvent);
  // Records a page; negative ones are ignored.
  void syncLastKnownPage(int index);

  // Building blocks of the steps.
  // Runs the action after the queued ones, successful or not; its failure reaches the caller
  // only.
  Future<void> runNavigationAction(std::function<Future<void>()> action);
  // Runs the load unless an edge load runs already (then returns at once).
  Future<void> runWithFallback(std::function<Future<void>()> load);
  Future<void> animateAndEnsurePage(DayPagerRef pageController, int target);
  Future<void> forceViewportToIndex(DayPagerRef pageController, int target);
  Future<void> stabilizeViewportToTarget(DayPagerRef pageController, int target);
  int currentViewportIndex(const DayPagerPort& pageController) const;
  int currentModelIndex() const;
  int currentNavigationIndex(const DayPagerPort& pageController) const;
  void syncModelWithTarget(int target);

  // The viewport standing on the index shows the last (first) loaded day.
  bool isAtRightEdge(int index) const;
  static bool isAtLeftEdge(int index) { return index < 1; }

 private:
  Future<void> runQueued(Future<void> previous, std::function<Future<void>()> action);
  Future<void> dayStep(DayPagerRef pageController, LoadingEvent loadingEvent, bool next);
  Future<void> loadAndStep(DayPagerRef pageController, bool next);
  Future<void> loadNextWeekAndNotify(std::function<void()> onLoaded);
  bool signedIn() const;
  int dayCount() const;
  int clampIndex(int index) const;

  // The last loaded day (date text and count of days) after which an automatic preload found
  // no further days: preloading from there again would ask for the same empty week on every
  // load that ends. A day step or a page change at the edge still asks.
  std::optional<std::pair<std::string, int>> emptyPreloadEdge_;
  std::optional<std::pair<std::string, int>> rightEdgeKey() const;

  FrameWaiter& frames_;
  // Steps check it after each wait: the controller may have gone with its screen.
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace mensalo

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "mensalo/async/broadcast.h"
#include "mensalo/async/future.h"
#include "mensalo/async/scheduler.h"
#include "src/extensions/tz_date_time_extension.h"
#include "src/screens/calendar/calendar_navigation_controller.h"
#include "src/screens/calendar/card_changes.h"
#include "src/services/calendar_change.h"
#include "src/services/loading_event.h"
#include "src/services/pending_order_event.h"
#include "src/widgets/day_pager_port.h"

namespace mensalo {

class AuthenticationService;
class CalendarService;

// The calendar screen's view state. It takes the calendar service's changes in from one stream
// (listen), keeps what the screen shows of them (the loading and pending events) and what the
// next render must show anew (`stale`), and keeps the day pager and the model of
// `CalendarService` in step. A page the user settles on becomes the current day; a current day
// set elsewhere, a load, a resize or a rejected page change brings the pager back onto the model,
// measuring, jumping and checking again on later frames with a bounded number of attempts.
//
// The screen owns one for its lifetime and calls, besides the day buttons:
//   start hook:        startStartupSettleTimer(), listen(render)
//   dependency hook:   setPageController(*pager, daysPerPageForWidth(windowWidth)), then
//                      ensureInitialWeekLoaded()
//   pager signals:     signalPageSettled -> handleSettledPageChanged,
//                      signalDragStarted -> clearProgrammaticNavigationGuard
// Each change of the service runs apply(), which reacts as the service's streams ask
// (onFoodDaysChanged, onLoadingChanged, onCurrentDayChanged) and marks what it touched, and then
// the screen's render().
// Waits "after the next frame" never ask for a frame: an alignment that waits for data costs
// nothing while the screen stands still.
class CalendarScreenState {
 public:
  static constexpr std::int64_t kStartupSettleMs = 1200;
  static constexpr std::int64_t kProgrammaticNavigationGuardMs = 900;
  // Attempts of one alignment chain are numbered 0 to this.
  static constexpr int kLastAlignmentAttempt = 3;

  // frames must outlive this state (declare it first): the waits it ends on going resume here.
  CalendarScreenState(CalendarService& calendarService,
                      AuthenticationService& authenticationService, FrameWaiter& frames,
                      std::function<bool()> isMounted);
  ~CalendarScreenState();
  CalendarScreenState(const CalendarScreenState&) = delete;
  CalendarScreenState& operator=(const CalendarScreenState&) = delete;

  // 5 from 1500 px on, else one per 330 px, 1 to 5.
  static int daysPerPageForWidth(int width);

  // What the next render shows anew; render() takes it.
  struct Stale {
    // The loaded days were added, dropped or replaced: the pages are matched to them again.
    bool days = false;
    // The header's dates, day buttons or loading marks.
    bool header = false;
    CardChanges cards;
  };

  CalendarService& calendarService;
  AuthenticationService& authenticationService;
  FrameWaiter& frames;
  std::function<bool()> isMounted;
  CalendarNavigationController navigationController;

  DayPagerRef pageController;
  std::optional<int> pageControllerDaysPerPage;
  // The viewport still has to be brought to the current day once data is there.
  bool needsInitialAlignment = false;
  LoadingEvent loadingEvent;
  PendingOrderEvent pendingOrderEvent;
  Subscription changeSubscription;
  // A start-up load of this screen runs.
  bool initialWeekLoadInFlight = false;
  Stale stale;
  bool hasStale() const { return stale.days || stale.header || !stale.cards.empty(); }
  bool startupSettled = false;
  Timer startupSettleTimer;
  // When the last day-button navigation began (scheduler time, ms) and its direction.
  std::optional<std::int64_t> programmaticNavigationAt;
  std::optional<ProgrammaticNavigationDirection> programmaticNavigationDirection;

  // ---- the screen's hooks ----
  // Follows the service's changes from now on: each is applied, then `render` runs (while
  // mounted; a screen back in its window renders what is stale). The pending event starts as
  // the service's.
  void listen(std::function<void()> render);
  void apply(const CalendarChange& change);
  // The start-up phase ends after 1200 ms (or with the first accepted page change).
  void startStartupSettleTimer();
  // Loads the first week when nothing is loaded, nothing loads and a user is signed in.
  Future<void> ensureInitialWeekLoaded();
  // The week loaded first: the current day's, or the next one's when it is a weekend day.
  TZDateTime resolveStartupRequestedDeliveryDate() const;
  // A current day the loaded days do not hold: a weekday makes the first loaded day current, a
  // weekend day the Monday after (its week loaded when missing).
  Future<void> normalizeInvalidStartupSelection();
  // normalizeInvalidStartupSelection after the next frame, when the current day is not loaded.
  void normalizeAfterFrameIfNeeded();
  // Uses the pager for n days per page; when n changed (or the pager is new) it is set up anew
  // standing on the current day.
  void setPageController(DayPagerPort& pager, int daysPerPage);
  // The reactions to the service's streams (each does nothing once unmounted).
  void onFoodDaysChanged();
  void onLoadingChanged(const LoadingEvent& event);
  void onCurrentDayChanged();
  // The pager came to rest on the page.
  void handleSettledPageChanged(int page);

  // ---- day buttons ----
  Future<void> nextDayAction();
  Future<void> previousDayAction();
  void markProgrammaticNavigation(ProgrammaticNavigationDirection direction);
  void clearProgrammaticNavigationGuard();
  bool isInProgrammaticNavigationGuardWindow() const;
  // A page change against the direction of a day-button navigation that just ran.
  bool isStrayRollbackPageChange(int modelIndex, int page) const;
  Future<void> runProgrammaticNavigation(std::function<Future<void>()> action);

  // ---- alignment ----
  void ensureViewportMatchesModel(bool allowWhileScrolling = false, std::string reason = "",
                                  int retryAttempt = 0);
  static double currentViewportPage(const DayPagerPort* pageController, double fallback);
  // The day at index can stand leftmost.
  static bool isIndexRepresentable(int length, int index, int daysPerPage);
  bool isModelIndexRepresentable(std::optional<int> modelDayIndex = std::nullopt) const;
  bool shouldRealignViewportAfterDataChange() const;
  void realignViewportIfNeeded();
  void jumpToCurrentDayIndex(bool allowWhileScrolling = false);
  void ensureViewportAlignedAfterInitialDataLoad();
  // The service's day index clamped to the loaded days, 0 when the day is not loaded.
  int modelIndex() const;

 private:
  Future<void> dayAction(ProgrammaticNavigationDirection direction);
  void scheduleAlignmentAttempt(std::string reason, int retryAttempt);
  void retryInitialAlignmentAfterFrame();
  void preloadRightEdgeAfterFrame();
  bool alive(const std::weak_ptr<int>& life) const { return !life.expired() && isMounted(); }
  void renderNow();

  std::function<void()> render_;
  // Frames in a row on which the initial alignment jumped without reaching the current day.
  int initialAlignmentMisses_ = 0;
  bool initialAlignmentRetryPending_ = false;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace mensalo

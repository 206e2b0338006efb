/*
 * Keeps the loaded food days in one list ordered by date and fetches further weeks from the
 * backend through the user's session. A load passes from loadWeek or loadAdjacentWeek through
 * loadWeek0, which lets equal requests share one call, and runLoad, which ends the loading state,
 * to fetchAndMergeWeek, which checks, fetches and merges. State changes go out on their own
 * stream, where there is one, and then on onChange_. The selected day is kept as a date, and its
 * index is worked out from the list on demand.
 */
#include "src/services/calendar_service.h"

#include <algorithm>

#include "mensalo/wamp/session.h"
#include "src/config/tenant_config.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/settings.h"
#include "src/models/user.h"
#include "src/services/authentication_service.h"
#include "src/services/calendar_dates.h"
#include "src/services/calendar_screen_context.h"

namespace mensalo {

namespace {

// Completes when the future has, without copying its value: a week's reply is large.
template <typename T>
Future<void> settled(const Future<T>& future) {
  // Completes on failure too and does not pass the error on, so the caller has to ask the original
  // future with hasError() before taking its value.
  Promise<void> done;
  future.then([done](const Future<T>&) mutable { done.setValue(); });
  return done.future();
}

// Built anew at each call, so the name follows the current tenant; a stored copy would go stale
// when the tenant changes.
std::string prefixed(const char* name) {
  return TenantConfig::of(AuthenticationService::currentTenant()).technical.topic(name);
}

}  // namespace

// Stands in for a screen when no dialog layer is installed: shows nothing and works with the
// root's settings record.
class CalendarService::DetachedScreenContext final : public CalendarScreenContext {
 public:
  // A missing record is replaced with an empty one, so settings() does not return null and callers
  // need no check.
  explicit DetachedScreenContext(std::shared_ptr<Settings> settings)
      : settings_(settings ? std::move(settings) : std::make_shared<Settings>()) {}
  bool mounted() const override { return false; }
  std::shared_ptr<const AppLocalizations> localizations() const override {
    return AppLocalizations::current();
  }
  std::shared_ptr<Settings> settings() const override { return settings_; }
  Future<void> saveSettings(std::shared_ptr<Settings>) override { return Future<void>::ready(); }
  void showWampErrorOrFallback(std::exception_ptr, std::string) override {}
  Future<void> showError(std::string) override { return Future<void>::ready(); }
  Future<void> showInfo(std::string) override { return Future<void>::ready(); }
  Future<std::optional<bool>> showCartHint(std::shared_ptr<Settings>) override {
    // No value means the hint was dismissed, so an operation without a screen gets no
    // confirmation.
    return Future<std::optional<bool>>::ready(std::nullopt);
  }

 private:
  std::shared_ptr<Settings> settings_;
};

CalendarService& CalendarService::instance() {
  // Allocated and not deleted, so the service stays usable while other static objects are
  // destroyed at exit.
  static auto* service = new CalendarService(AuthenticationService::instance());
  return *service;
}

CalendarService::CalendarService(AuthenticationService& authenticationService)
    : authenticationService(authenticationService) {}

// Worked out at the first use and then kept: the window does not move when the date changes while
// the program runs. Only currentDay is changed later, through the returned reference.
CalendarService::Dates& CalendarService::dates() const {
  if (!dates_) {
    const TZDateTime today = CalendarDates::today();
    dates_ =
        Dates{getMonday(CalendarDates::addDays(today, -kWindowDaysBack)),
              CalendarDates::addDays(getMonday(CalendarDates::addDays(today, kWindowDaysAhead)), 6),
              today};
  }
  return *dates_;
}

CalendarService::~CalendarService() = default;

std::shared_ptr<CalendarScreenContext> CalendarService::contextOf(Gtk::Widget& context) {
  if (contextFactory_) {
    // A factory may decline a widget by returning null; the detached context then takes over, so
    // callers get a usable context either way.
    if (auto made = contextFactory_(context)) return made;
  }
  return std::make_shared<DetachedScreenContext>(authenticationService.settings);
}

// ---- names ----

std::string CalendarService::procedureGetCallerFoodPlan() {
  return prefixed("get.caller.food.plan");
}
std::string CalendarService::procedureGetCurrentCart() {
  return prefixed("get.caller.cart");
}
std::string CalendarService::topicChangedCallerCart() {
  return prefixed("changed.caller.cart");
}
std::string CalendarService::topicUpdatedSimpleFoodDay() {
  return prefixed("updated.simple.food.day");
}
std::string CalendarService::procedureAddCallerOrderToCart() {
  return prefixed("add.caller.order.to.cart");
}
std::string CalendarService::procedureAddCallerCancellation() {
  return prefixed("add.caller.cancellation");
}
std::string CalendarService::procedureRemoveCallerCartEntry() {
  return prefixed("remove.caller.cart.entry");
}
std::string CalendarService::procedureOrderCurrentCart() {
  return prefixed("order.caller.cart");
}
std::string CalendarService::procedureClearCurrentCart() {
  return prefixed("clear.caller.cart");
}
std::string CalendarService::procedureGetClientFoodPropertiesFromDish() {
  return prefixed("get.client.food.properties.from.dish");
}
std::string CalendarService::procedureGetCallerMealPlanPdf() {
  return prefixed("get.caller.meal.plan.pdf");
}

// ---- dates ----

TZDateTime CalendarService::getMonday(const TZDateTime& date) {
  return CalendarDates::monday(date);
}

TZDateTime CalendarService::getNextMonday(const TZDateTime& date) {
  return CalendarDates::addDays(getMonday(date), 7);
}

TZDateTime CalendarService::getLastMonday(const TZDateTime& date) {
  return CalendarDates::addDays(getMonday(date), -7);
}

std::optional<TZDateTime> CalendarService::parseDeliveryDate(
    const std::optional<std::string>& text) {
  return CalendarDates::parseDeliveryDate(text);
}

bool CalendarService::isSameDay(const TZDateTime& a, const TZDateTime& b) {
  return CalendarDates::isSameDay(a, b);
}

int CalendarService::isoWeekNumber(const TZDateTime& date) {
  return CalendarDates::isoWeekNumber(date);
}

// ---- lifecycle ----

void CalendarService::init() {
  // Repeated calls do nothing; a second subscription would run initTopicsAndCart twice for each
  // sign-in.
  if (initialized_) return;
  initialized_ = true;
  authenticatedUserSubscription_ = authenticationService.onAuthenticatedUser().listen(
      [this](const std::shared_ptr<User>&) { unawaited(initTopicsAndCart()); });
  // A user who signed in before this subscription is not announced again, so the work is started
  // directly.
  if (authenticationService.currentUser) unawaited(initTopicsAndCart());
}

// A key for comparing before and after a wait: it differs when either the mode or the username has
// changed. Without a user it is the mode and the bar alone.
std::string CalendarService::identityOf(const std::shared_ptr<User>& user) const {
  std::string identity = toString(authenticationService.mode()) + "|";
  if (user && user->username) identity += *user->username;
  return identity;
}

std::shared_ptr<wamp::Session> CalendarService::sessionOf(const std::shared_ptr<User>& user) {
  if (!user) return nullptr;
  return user->session;
}

void CalendarService::emitFoodDays() {
  CalendarChange change = CalendarChange::of(CalendarChange::Kind::foodDays);
  change.days = true;
  emitFoodDays(std::move(change));
}

void CalendarService::emitFoodDays(CalendarChange change) {
  // The specific stream comes first and the common one second; listeners of both rely on the same
  // order everywhere.
  onFoodDaysChange_.add(foodDays_);
  onChange_.add(std::move(change));
}

void CalendarService::emitLoading(LoadingEvent event) {
  onLoading_.add(event);
  CalendarChange change = CalendarChange::of(CalendarChange::Kind::loading);
  change.loading = event;
  onChange_.add(std::move(change));
}

void CalendarService::announceDishes(std::set<std::string> dishKeys) {
  // An empty set means nothing changed, so listeners are not woken.
  if (dishKeys.empty()) return;
  onChange_.add(CalendarChange::ofDishes(CalendarChange::Kind::dishes, std::move(dishKeys)));
}

// ---- what screens set ----

void CalendarService::setDaysPerPage(int daysPerPage) {
  // Compared after clamping: a request for 7 becomes 5 and announces nothing if 5 is already set,
  // while 0 becomes 1.
  const int n = std::clamp(daysPerPage, 1, 5);
  if (n == daysPerPage_) return;
  daysPerPage_ = n;
  onChange_.add(CalendarChange::of(CalendarChange::Kind::daysPerPage));
}

void CalendarService::setCurrentDay(const TZDateTime& day) {
  // Compares exact instants, so another time on the same day is stored and announced. setDayIndex
  // compares whole Berlin days instead.
  if (day.instant == dates().currentDay.instant) return;
  dates().currentDay = day;
  onChange_.add(CalendarChange::of(CalendarChange::Kind::currentDaySet));
}

bool CalendarService::isMealGroupShown(const std::string& mealGroupId) const {
  auto found = mealGroupVisibility_.find(mealGroupId);
  // A group without an entry counts as shown, so only groups that have been switched at some time
  // need one.
  return found == mealGroupVisibility_.end() || found->second;
}

void CalendarService::setMealGroupVisibility(const std::string& mealGroupId, bool shown) {
  if (isMealGroupShown(mealGroupId) == shown) return;
  mealGroupVisibility_[mealGroupId] = shown;
  CalendarChange change = CalendarChange::of(CalendarChange::Kind::mealGroupVisibility);
  change.mealGroupId = mealGroupId;
  onChange_.add(std::move(change));
}

// ---- the selected day ----

int CalendarService::dayIndex() const {
  // Searched rather than stored, since putting a week in front of the list shifts every index. The
  // result is -1 while the current day is not loaded, as after a jump to a distant week.
  for (std::size_t i = 0; i < foodDays_.size(); ++i) {
    auto date = parseDeliveryDate(foodDays_[i]->deliveryDate);
    if (date && isSameDay(*date, dates().currentDay)) return static_cast<int>(i);
  }
  return -1;
}

void CalendarService::setDayIndex(int index) {
  if (index == dayIndex() || !authenticationService.currentUser) return;
  // The index comes from outside and may be out of date after a reload, so it is checked against
  // the list as it is now; negatives are refused before the cast to an unsigned type.
  if (index < 0 || static_cast<std::size_t>(index) >= foodDays_.size()) return;
  auto date = parseDeliveryDate(foodDays_[static_cast<std::size_t>(index)]->deliveryDate);
  // If two entries carry the same date, moving between them is no change of day and announces
  // nothing.
  if (!date || isSameDay(*date, dates().currentDay)) return;
  dates().currentDay = *date;
  onCurrentDayChange_.add(std::monostate{});
  onChange_.add(CalendarChange::of(CalendarChange::Kind::currentDay));
}

std::shared_ptr<FoodDay> CalendarService::today() const {
  TZDateTime now = CalendarDates::today();
  for (const auto& day : foodDays_) {
    auto date = parseDeliveryDate(day->deliveryDate);
    if (date && isSameDay(*date, now)) return day;
  }
  return nullptr;
}

// ---- week loads ----

bool CalendarService::hasDayOn(const TZDateTime& day) const {
  for (const auto& loaded : foodDays_) {
    auto date = parseDeliveryDate(loaded->deliveryDate);
    if (date && isSameDay(*date, day)) return true;
  }
  return false;
}

void CalendarService::finishLoad() {
  emitLoading(LoadingEvent{});
}

Future<void> CalendarService::loadWeek(std::shared_ptr<User> user, std::optional<TZDateTime> monday,
                                       bool clearCache) {
  emitLoading(LoadingEvent{.isLoadingWeek = true});
  // Any date will do: it is moved to the Monday of its week, and no date means the present week.
  TZDateTime week = getMonday(monday.value_or(CalendarDates::today()));
  std::exception_ptr failure;
  try {
    co_await loadWeek0(std::move(user), week, clearCache);
  } catch (...) {
    failure = std::current_exception();
  }
  // Sent even when nothing was added or the load failed, and before the error goes on, so
  // listeners of a full load get an answer in each case.
  emitFoodDays();
  if (failure) std::rethrow_exception(failure);
}

Future<bool> CalendarService::loadWeek0(std::shared_ptr<User> user, TZDateTime monday,
                                        bool clearCache) {
  // The flag is part of the key, so a forced reload does not join a plain load that may skip the
  // fetch. An example is "2025-01-06T00:00:00.000+0100|false".
  std::string key = CalendarDates::wireText(monday) + "|" + (clearCache ? "true" : "false");
  if (auto it = weekLoads_.find(key); it != weekLoads_.end()) {
    // The future is copied out of the map first, because the entry may be erased while this caller
    // waits. Result and failure are shared with the load that was started earlier.
    Future<bool> running = it->second;
    co_return co_await running;
  }
  Future<bool> load = runLoad(std::move(user), monday, clearCache);
  weekLoads_[key] = load;
  auto release = [this, key, load] {
    auto it = weekLoads_.find(key);
    // Erases the entry only if it still belongs to this load; one put under the same key by a
    // newer load has another state and stays.
    if (it != weekLoads_.end() && it->second.state() == load.state()) weekLoads_.erase(it);
  };
  std::exception_ptr failure;
  bool added = false;
  try {
    added = co_await load;
  } catch (...) {
    failure = std::current_exception();
  }
  // Released before the error is passed on, so a failed week can be requested again at once.
  release();
  if (failure) std::rethrow_exception(failure);
  co_return added;
}

Future<bool> CalendarService::runLoad(std::shared_ptr<User> user, TZDateTime monday,
                                      bool clearCache) {
  // Whatever happens, the loading flags are switched off again.
  std::exception_ptr failure;
  bool added = false;
  try {
    added = co_await fetchAndMergeWeek(std::move(user), monday, clearCache);
  } catch (...) {
    failure = std::current_exception();
  }
  // Runs before the result is handed back, so listeners see the loading end first and the new days
  // after it.
  finishLoad();
  if (failure) std::rethrow_exception(failure);
  co_return added;
}

CalendarService::FoodDayList CalendarService::readWeekReply(const wamp::CallResult& result) const {
  FoodDayList days;
  // Anything but an object with a "foodDays" array in the first argument reads as an empty week,
  // which the caller treats as nothing loaded.
  if (!result.args.is_array() || result.args.empty() || !result.args[0].is_object()) return days;
  auto list = result.args[0].find("foodDays");
  if (list == result.args[0].end() || !list->is_array()) return days;
  for (const Json& map : *list) {
    // A malformed day is left out; the rest of the week still shows.
    if (!map.is_object()) continue;
    std::shared_ptr<FoodDay> day;
    try {
      day = std::make_shared<FoodDay>(FoodDay::fromMap(map));
    } catch (const std::exception&) {
      continue;
    }
    auto date = parseDeliveryDate(day->deliveryDate);
    // Days without a readable date are dropped here, so the searches and the ordering of the list
    // can count on one.
    if (!date) continue;
    unsigned weekday =
        date::weekday(date::sys_days(CalendarDates::berlinDate(*date))).iso_encoding();
    bool weekend = weekday >= 6;
    // Saturday (6) and Sunday (7) are kept only with meal groups. An empty Friday stays as an
    // empty day, while an empty Saturday would just take up a place.
    if (weekend && (!day->mealsGroups || day->mealsGroups->empty())) continue;
    days.push_back(std::move(day));
  }
  return days;
}

Future<bool> CalendarService::fetchAndMergeWeek(std::shared_ptr<User> user, TZDateTime monday,
                                                bool clearCache) {
  // Both edges belong to the window. A week outside it gives false without a call to the backend.
  if (dates().windowStart.instant > monday.instant || dates().windowEnd.instant < monday.instant) {
    co_return false;
  }
  // Looks for the requested date itself, so a week counts as loaded only when that day is in the
  // list.
  if (!clearCache && hasDayOn(monday)) co_return false;
  std::shared_ptr<wamp::Session> session = sessionOf(user);
  if (!session) co_return false;
  // Taken before the wait, as the value to compare with once the reply has arrived.
  const std::string identity = identityOf(user);
  // Built outside the awaited expression: GCC 12 cannot keep brace-initialised temporaries there.
  Json kwargs = Json::object();
  kwargs["monday"] = CalendarDates::wireText(monday);
  Future<wamp::CallResult> call = session->call(procedureGetCallerFoodPlan(), nullptr, kwargs);
  co_await settled(call);
  // A failed call is reported as "nothing added" rather than thrown, and the days already loaded
  // stay.
  if (call.hasError()) co_return false;
  // A reply for a user who is no longer signed in must not reach the new user's plan.
  if (identityOf(authenticationService.currentUser) != identity) co_return false;
  FoodDayList fresh = readWeekReply(call.value());
  // Checked before the list is cleared below, so an empty reply does not wipe the plan, not even
  // on a forced reload.
  if (fresh.empty()) co_return false;
  // Another load of the same week may have landed while this one waited.
  if (!clearCache && hasDayOn(monday)) co_return false;

  bool adjacent = hasDayOn(getLastMonday(monday)) || hasDayOn(getNextMonday(monday));
  // The list is to hold neighbouring weeks without a gap. With the week of 6 January loaded, that
  // of the 13th is added to it, but that of the 27th has no loaded neighbour and replaces
  // everything.
  if (clearCache || !adjacent) foodDays_.clear();
  bool inFront = false;
  if (!foodDays_.empty()) {
    auto last = parseDeliveryDate(foodDays_.back()->deliveryDate);
    auto first = parseDeliveryDate(fresh.front()->deliveryDate);
    // With 13 to 17 January loaded, a week starting on the 6th goes in front, since the 17th is
    // not before the 6th; one starting on the 20th goes to the end. This keeps the list ordered
    // without sorting.
    inFront = last && first && !(last->instant < first->instant);
  }
  foodDays_.insert(inFront ? foodDays_.begin() : foodDays_.end(), fresh.begin(), fresh.end());
  co_return true;
}

Future<void> CalendarService::loadAdjacentWeek(std::shared_ptr<User> user, bool next) {
  TZDateTime date = CalendarDates::today();
  if (!foodDays_.empty()) {
    emitLoading(LoadingEvent{.isLoadingPreviousWeek = !next, .isLoadingNextWeek = next});
    // A reference into the list, read before the wait below; a merge during that wait may move the
    // elements.
    const auto& edge = next ? foodDays_.back() : foodDays_.front();
    auto edgeDate = parseDeliveryDate(edge->deliveryDate);
    // An edge day without a readable date cannot be loaded (never the case for loaded days).
    if (edgeDate && next) date = getNextMonday(*edgeDate);
    // The week of the edge day decides, whichever weekday it is: a last day of Friday 10 January
    // leads to Monday the 13th, and a first day of the 6th leads to 30 December.
    if (edgeDate && !next) date = getLastMonday(*edgeDate);
  } else {
    // Nothing loaded: today itself, not its Monday, goes out as the week's date.
    emitLoading(LoadingEvent{.isLoadingWeek = true});
  }
  bool added = co_await loadWeek0(std::move(user), date, false);
  // Unlike loadWeek, this announces only days that were really added; reaching the edge of the
  // window ends with the loading event alone.
  if (added) emitFoodDays();
}

Future<void> CalendarService::loadNextWeek(std::shared_ptr<User> user) {
  return loadAdjacentWeek(std::move(user), true);
}

Future<void> CalendarService::loadPreviousWeek(std::shared_ptr<User> user) {
  return loadAdjacentWeek(std::move(user), false);
}

}  // namespace mensalo

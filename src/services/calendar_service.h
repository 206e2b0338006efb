#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "mensalo/async/broadcast.h"
#include "mensalo/async/future.h"
#include "src/extensions/tz_date_time_extension.h"
#include "src/models/cart.h"
#include "src/models/food_day.h"
#include "src/models/json.h"
#include "src/services/calendar_change.h"
#include "src/services/loading_event.h"
#include "src/services/no_session_error.h"
#include "src/services/pending_order_event.h"
#include "src/services/pending_tracker.h"

namespace Gtk {
class Widget;
}
namespace mensalo::wamp {
class Session;
class TopicSubscription;
struct CallResult;
struct Event;
}  // namespace mensalo::wamp

namespace mensalo {

class AuthenticationService;
class CalendarScreenContext;
class FoodDayDish;
class Settings;
class User;

// A cart entry or dish without its identifier cannot be named to the backend.
class MissingIdentifierError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The signed-in customer's meal plan: the loaded weeks of food days, the selected day, the cart,
// the orders in flight and the pushed updates of both. One instance for the process; screens read
// what it holds and redraw on its streams; what a screen may set goes through a setter that
// announces it. onChange tells every change with what it touched.
//
// Where this interface differs from the plain record types one might expect:
// - `foodDays` holds shared pointers: an operation that waits keeps the day of its dish alive, so
//   a reload or a change of user while a call runs never leaves it writing into a freed record.
//   `onFoodDaysChange` carries that list (the records are shared, not copied).
// - Operations started from a screen take the screen's widget; after a wait they reach the screen
//   only through a CalendarScreenContext, which knows whether it is still shown. Each has an
//   overload that takes the context directly.
// - `orderCallerCart` answers whether the cart was ordered, `removeCallerCartEntry` whether the
//   backend took the removal, so that a screen can show a swiped entry again when it did not.
class CalendarService {
 public:
  using FoodDayList = std::vector<std::shared_ptr<FoodDay>>;
  using ScreenContextFactory = std::function<std::shared_ptr<CalendarScreenContext>(Gtk::Widget&)>;

  // The week window: from the Monday of the week of (today - 100 days) to the Sunday of the week
  // of (today + 45 days).
  static constexpr int kWindowDaysBack = 100;
  static constexpr int kWindowDaysAhead = 45;
  static constexpr const char* orderDeviceLabel = "app";

  static CalendarService& instance();

  // Tests make their own; the program uses instance().
  explicit CalendarService(AuthenticationService& authenticationService);
  ~CalendarService();
  CalendarService(const CalendarService&) = delete;
  CalendarService& operator=(const CalendarService&) = delete;

  // A subscribed topic and the listener of its events; dropping it unsubscribes.
  struct TopicFollow {
    std::shared_ptr<wamp::TopicSubscription> subscription;
    Subscription listener;
  };

  AuthenticationService& authenticationService;

  // ---- what the service holds; it alone writes it ----
  // Ascending by delivery date, whole consecutive weeks; weekend days only with meal groups.
  const FoodDayList& foodDays() const { return foodDays_; }
  // Week loads in flight by single-flight key.
  const std::map<std::string, Future<bool>>& weekLoads() const { return weekLoads_; }
  // Food-property loads in flight by dish.
  const std::map<const FoodDayDish*, Future<void>>& foodPropertyLoads() const {
    return foodPropertyLoads_;
  }
  // Whether a meal group's meals are shown, by meal-group id ("" without one); missing: shown.
  const std::map<std::string, bool>& mealGroupVisibility() const { return mealGroupVisibility_; }
  bool isMealGroupShown(const std::string& mealGroupId) const;
  const TZDateTime& weekWindowStart() const { return dates().windowStart; }
  const TZDateTime& weekWindowEnd() const { return dates().windowEnd; }
  bool initialized() const { return initialized_; }
  // The selected day.
  const TZDateTime& currentDay() const { return dates().currentDay; }
  const TopicFollow* foodDayUpdateSubscription() const { return foodDayUpdateSubscription_.get(); }
  const TopicFollow* cartSubscription() const { return cartSubscription_.get(); }
  // How many days the calendar shows side by side (1 to 5).
  int daysPerPage() const { return daysPerPage_; }
  const std::optional<Cart>& cart() const { return cart_; }
  const PendingOrderEvent& pendingOrderEvent() const { return pendingOrderEvent_; }
  using Trackers = std::map<std::string, std::unique_ptr<PendingTracker>>;
  const Trackers& dishPendingTrackers() const { return dishPendingTrackers_; }
  const Trackers& mealGroupPendingTrackers() const { return mealGroupPendingTrackers_; }

  // ---- what a screen sets; each announces the change on onChange ----
  // The calendar's days per page for its width (clamped to 1 to 5).
  void setDaysPerPage(int daysPerPage);
  // The current day as the calendar picks it (a picked date, a repaired start day): no
  // onCurrentDayChange, the screen goes on from there itself.
  void setCurrentDay(const TZDateTime& day);
  // Hides or shows the meals of the meal groups with this id ("" for a group without one).
  void setMealGroupVisibility(const std::string& mealGroupId, bool shown);

  // Once per process: follows the signed-in user from now on.
  void init();
  // The per-user start: the cart, then the cart topic, then the food-day topic. A real change of
  // user (another customer number or environment) first forgets the loaded weeks and the cart and
  // tells the screens; a reconnect of the same user keeps them.
  Future<void> initTopicsAndCart();

  // Loads the week of `monday` (today when absent) and then emits the list, whatever came of it.
  Future<void> loadWeek(std::shared_ptr<User> user, std::optional<TZDateTime> monday = std::nullopt,
                        bool clearCache = false);
  // Single-flight load of one week; true when days were added.
  Future<bool> loadWeek0(std::shared_ptr<User> user, TZDateTime monday, bool clearCache = false);
  Future<void> loadNextWeek(std::shared_ptr<User> user);
  Future<void> loadPreviousWeek(std::shared_ptr<User> user);

  static TZDateTime getMonday(const TZDateTime& date);
  static TZDateTime getNextMonday(const TZDateTime& date);
  static TZDateTime getLastMonday(const TZDateTime& date);
  static std::optional<TZDateTime> parseDeliveryDate(const std::optional<std::string>& text);
  static bool isSameDay(const TZDateTime& a, const TZDateTime& b);
  static int isoWeekNumber(const TZDateTime& date);

  // Index of the first loaded day on `currentDay`; -1 when none.
  int dayIndex() const;
  // Selects the day at the index; emits onCurrentDayChange when that moved currentDay.
  void setDayIndex(int index);
  // The first loaded day on today's date; none when not loaded.
  std::shared_ptr<FoodDay> today() const;

  Stream<FoodDayList> onFoodDaysChange() { return onFoodDaysChange_.stream(); }
  Stream<LoadingEvent> onLoading() { return onLoading_.stream(); }
  Stream<std::monostate> onCurrentDayChange() { return onCurrentDayChange_.stream(); }
  Stream<Cart> onCartChange() { return onCartChange_.stream(); }
  Stream<PendingOrderEvent> onOrderPendingChange() { return onOrderPendingChange_.stream(); }
  // Every change of the above, and of what screens set, with what it touched.
  Stream<CalendarChange> onChange() { return onChange_.stream(); }

  // Orders or cancels the dish of the meal, directly or through the cart; true when the call was
  // made and succeeded. The dish shows the expected state at once and gets its old state back
  // when the call fails.
  Future<bool> toggleOrder(Gtk::Widget& context, FoodDay& foodDay, MealGroup& mealGroup,
                           Meal& meal);
  Future<bool> toggleOrder(std::shared_ptr<CalendarScreenContext> context, FoodDay& foodDay,
                           MealGroup& mealGroup, Meal& meal);
  // Sets the number of portions of a dish that allows several.
  Future<void> setOrderAmount(Gtk::Widget& context, int amount, FoodDay& foodDay,
                              MealGroup& mealGroup, Meal& meal);
  Future<void> setOrderAmount(std::shared_ptr<CalendarScreenContext> context, int amount,
                              FoodDay& foodDay, MealGroup& mealGroup, Meal& meal);
  static std::string buildDishPendingKey(const FoodDay& foodDay, const MealGroup& mealGroup,
                                         const Meal& meal);
  static std::string buildMealGroupPendingKey(const FoodDay& foodDay, const MealGroup& mealGroup);

  // Places the whole cart as orders; true when the backend took it.
  Future<bool> orderCallerCart(Gtk::Widget& context);
  Future<bool> orderCallerCart(std::shared_ptr<CalendarScreenContext> context);
  Future<void> clearCallerCart(Gtk::Widget& context);
  Future<void> clearCallerCart(std::shared_ptr<CalendarScreenContext> context);
  // True when the backend took the removal (its effect arrives with the next cart event).
  Future<bool> removeCallerCartEntry(Gtk::Widget& context, std::string dishId);
  Future<bool> removeCallerCartEntry(std::shared_ptr<CalendarScreenContext> context,
                                     std::string dishId);
  // Loads allergens, additives, nutrition and CO2 values into the dish; one load per dish at a
  // time. The reply never changes the dish's order state. A failed load is shown at the context
  // and fails the future too, so that the caller opens no dialog without the properties.
  Future<void> loadClientFoodPropertiesIntoDish(Gtk::Widget& context, FoodDayDish& dish);
  Future<void> loadClientFoodPropertiesIntoDish(std::shared_ptr<CalendarScreenContext> context,
                                                FoodDayDish& dish);
  // Fetches the week's meal plan of the meal group as a PDF and saves it where the user chooses;
  // true when it was saved.
  Future<bool> downloadMealPlanPdf(Gtk::Widget& context, TZDateTime monday,
                                   const MealGroup& mealGroup);
  Future<bool> downloadMealPlanPdf(std::shared_ptr<CalendarScreenContext> context,
                                   TZDateTime monday, const MealGroup& mealGroup);
  // "Speiseplan-Woche-KW-<ISO week>-<meal group>.pdf", safe as a file name.
  static std::string mealPlanFileName(const TZDateTime& monday, const MealGroup& mealGroup);

  // How operations reach the screen they were started from; the program installs the dialog
  // layer's factory. Without one, nothing is shown and the root's settings record is used.
  void setScreenContextFactory(ScreenContextFactory factory) {
    contextFactory_ = std::move(factory);
  }
  std::shared_ptr<CalendarScreenContext> contextOf(Gtk::Widget& context);

  static std::string procedureGetCallerFoodPlan();
  static std::string procedureGetCurrentCart();
  static std::string topicChangedCallerCart();
  static std::string topicUpdatedSimpleFoodDay();
  static std::string procedureAddCallerOrderToCart();
  static std::string procedureAddCallerCancellation();
  static std::string procedureRemoveCallerCartEntry();
  static std::string procedureOrderCurrentCart();
  static std::string procedureClearCurrentCart();
  static std::string procedureGetClientFoodPropertiesFromDish();
  static std::string procedureGetCallerMealPlanPdf();

 private:
  class DetachedScreenContext;
  // Tests seed what the backend would have sent without it (tests/services/calendar/).
  friend struct CalendarServiceTestAccess;

  // Who the loaded data belongs to: the environment and the customer number.
  std::string identityOf(const std::shared_ptr<User>& user) const;
  // Emits the loaded days: with `change` naming what changed (by default: the days themselves).
  void emitFoodDays();
  void emitFoodDays(CalendarChange change);
  void emitLoading(LoadingEvent event);
  void announceDishes(std::set<std::string> dishKeys);
  void finishLoad();
  bool hasDayOn(const TZDateTime& day) const;
  Future<bool> runLoad(std::shared_ptr<User> user, TZDateTime monday, bool clearCache);
  Future<bool> fetchAndMergeWeek(std::shared_ptr<User> user, TZDateTime monday, bool clearCache);
  FoodDayList readWeekReply(const wamp::CallResult& result) const;
  Future<void> loadAdjacentWeek(std::shared_ptr<User> user, bool next);

  Future<void> fetchCart(std::uint64_t generation);
  Future<void> followTopic(std::unique_ptr<TopicFollow>& slot, std::string topic,
                           void (CalendarService::*handler)(const wamp::Event&),
                           std::uint64_t generation);
  void onCartEvent(const wamp::Event& event);
  void onFoodDayEvent(const wamp::Event& event);
  // Copies the update's order fields onto the loaded dishes; adds the keys of those it changed.
  bool mergeFoodDay(const FoodDay& update, std::set<std::string>& changed);
  // The loaded weeks fetched again and merged in place (after a reconnect, after a cart order):
  // only the weeks of these Mondays that are loaded; nothing is emptied meanwhile.
  Future<void> refreshWeeks(std::vector<TZDateTime> mondays, std::uint64_t generation);
  // A fetched day over its loaded one: the order state copied into the same dishes, or the
  // record replaced where its groups or meals differ (true then).
  bool mergeRefreshedDay(std::size_t index, std::shared_ptr<FoodDay> fresh,
                         std::set<std::string>& changed);
  std::vector<TZDateTime> loadedMondays() const;
  // The weeks a cart order touched: its entries' days and the loaded days marked in the cart.
  std::vector<TZDateTime> mondaysTouchedByCart(const std::optional<Cart>& ordered) const;

  // The user's open session, or null (also for no user).
  static std::shared_ptr<wamp::Session> sessionOf(const std::shared_ptr<User>& user);
  // Calls on the signed-in user's session; fails with NoSessionError without one.
  Future<wamp::CallResult> callOnCurrentSession(std::string procedure, Json kwargs);
  // The loaded day that holds the record, kept alive by the caller across its waits.
  std::shared_ptr<FoodDay> pinDay(const FoodDay* day) const;
  // With `dishKey`, also the dish's key.
  std::shared_ptr<FoodDay> pinDayOfDish(const FoodDayDish* dish,
                                        std::string* dishKey = nullptr) const;
  bool beginPendingOrder(const std::string& dishKey, const std::string& mealGroupKey);
  void endPendingOrder(const std::string& dishKey, const std::string& mealGroupKey);
  void emitPendingOrderUpdate();
  static void applyOptimisticToggleOrderState(FoodDayDish* dish, bool orderWithoutCart);
  // Shows the cart hint and stores the answer in the record; true (shown again) when dismissed.
  static Future<void> cartHint(std::shared_ptr<CalendarScreenContext> context,
                               std::shared_ptr<Settings> settings);
  Future<void> runFoodPropertyLoad(std::shared_ptr<CalendarScreenContext> context,
                                   FoodDayDish& dish);

  Broadcast<FoodDayList> onFoodDaysChange_;
  Broadcast<LoadingEvent> onLoading_;
  Broadcast<std::monostate> onCurrentDayChange_;
  Broadcast<Cart> onCartChange_;
  Broadcast<PendingOrderEvent> onOrderPendingChange_;
  Broadcast<CalendarChange> onChange_;
  Subscription authenticatedUserSubscription_;
  ScreenContextFactory contextFactory_;
  // Counts per-user starts; the steps of an older start change nothing once a newer one began.
  std::uint64_t startGeneration_ = 0;
  std::optional<std::string> startedIdentity_;

  FoodDayList foodDays_;
  std::map<std::string, Future<bool>> weekLoads_;
  std::map<const FoodDayDish*, Future<void>> foodPropertyLoads_;
  std::map<std::string, bool> mealGroupVisibility_;
  // The weeks that can be loaded, fixed for the run, and the selected day: taken from the date of
  // first use, not of construction, which comes before the first frame, while the time-zone data
  // they need are read after it.
  struct Dates {
    TZDateTime windowStart;
    TZDateTime windowEnd;
    TZDateTime currentDay;
  };
  Dates& dates() const;
  mutable std::optional<Dates> dates_;
  bool initialized_ = false;
  std::unique_ptr<TopicFollow> foodDayUpdateSubscription_;
  std::unique_ptr<TopicFollow> cartSubscription_;
  int daysPerPage_ = 1;
  std::optional<Cart> cart_;
  PendingOrderEvent pendingOrderEvent_;
  Trackers dishPendingTrackers_;
  Trackers mealGroupPendingTrackers_;
};

}  // namespace mensalo

// The per-user start of the calendar service and the two topics that keep the cart and the loaded
// dishes in step with the backend.
#include <glib.h>

#include <algorithm>
#include <tuple>

#include "mensalo/wamp/session.h"
#include "src/models/user.h"
#include "src/services/authentication_service.h"
#include "src/services/calendar_dates.h"
#include "src/services/calendar_service.h"

namespace mensalo {

namespace {

const Json* firstMapArgument(const Json& args) {
  if (!args.is_array() || args.empty() || !args[0].is_object()) return nullptr;
  return &args[0];
}

// Pushed data the service cannot read is dropped; the note helps whoever runs the backend.
void noteUnreadable(const char* what, const std::exception& error) {
  g_warning("calendar: ignored an unreadable %s: %s", what, error.what());
}

// What a dish card shows of a dish's order, to tell the dishes an update really changed.
auto orderStateOf(const FoodDayDish& d) {
  return std::tuple(d.inCartForCancellation, d.inCartForOrder, d.cartAmount, d.amount, d.ordered,
                    d.isOrderable, d.canceled, d.isCancelable, d.allowMultipleDishOrders);
}

void copyOrderFields(FoodDayDish& into, const std::optional<FoodDayDish>& from) {
  // A value the update lacks is copied as absent: the update states the whole order state.
  into.inCartForCancellation = from ? from->inCartForCancellation : std::nullopt;
  into.inCartForOrder = from ? from->inCartForOrder : std::nullopt;
  into.cartAmount = from ? from->cartAmount : std::nullopt;
  into.amount = from ? from->amount : std::nullopt;
  into.ordered = from ? from->ordered : std::nullopt;
  into.isOrderable = from ? from->isOrderable : std::nullopt;
  into.canceled = from ? from->canceled : std::nullopt;
  into.isCancelable = from ? from->isCancelable : std::nullopt;
}

}  // namespace

Future<void> CalendarService::initTopicsAndCart() {
  const std::uint64_t generation = ++startGeneration_;
  const std::string identity = identityOf(authenticationService.currentUser);
  const bool hadUser = startedIdentity_.has_value();
  const bool sameUser = hadUser && startedIdentity_ == identity;
  if (!sameUser) {
    startedIdentity_ = identity;
    cart_.reset();
    foodDays_.clear();
    mealGroupVisibility_.clear();
    dates().currentDay = CalendarDates::today();
    // Screens of the previous user drop what they show and load anew.
    if (hadUser) {
      emitFoodDays();
      onCartChange_.add(Cart{});
      onChange_.add(CalendarChange::of(CalendarChange::Kind::cart));
    }
  }
  co_await fetchCart(generation);
  if (generation != startGeneration_) co_return;
  co_await followTopic(cartSubscription_, topicChangedCallerCart(), &CalendarService::onCartEvent,
                       generation);
  if (generation != startGeneration_) co_return;
  co_await followTopic(foodDayUpdateSubscription_, topicUpdatedSimpleFoodDay(),
                       &CalendarService::onFoodDayEvent, generation);
  // Back after a lost connection the backend may hold another state than the weeks kept (its
  // cart changed meanwhile, or it started afresh): they are fetched again and merged in place.
  if (sameUser && generation == startGeneration_) {
    co_await refreshWeeks(loadedMondays(), generation);
  }
}

Future<void> CalendarService::fetchCart(std::uint64_t generation) {
  auto user = authenticationService.currentUser;
  std::shared_ptr<wamp::Session> session = sessionOf(user);
  if (!session) co_return;
  std::optional<Cart> fetched;
  try {
    wamp::CallResult result = co_await session->call(procedureGetCurrentCart());
    if (const Json* map = firstMapArgument(result.args)) fetched = Cart::fromMap(*map);
  } catch (const std::exception&) {
    // The cart stays as it was; the topic brings the next one.
  }
  if (!fetched || generation != startGeneration_) co_return;
  cart_ = std::move(fetched);
  // After a reconnect the cart may have changed elsewhere: let the screens show the fetched one.
  onCartChange_.add(*cart_);
  onChange_.add(CalendarChange::of(CalendarChange::Kind::cart));
}

Future<void> CalendarService::followTopic(std::unique_ptr<TopicFollow>& slot, std::string topic,
                                          void (CalendarService::*handler)(const wamp::Event&),
                                          std::uint64_t generation) {
  slot.reset();
  auto user = authenticationService.currentUser;
  std::shared_ptr<wamp::Session> session = sessionOf(user);
  if (!session) co_return;
  std::shared_ptr<wamp::TopicSubscription> subscription;
  try {
    subscription = co_await session->subscribe(topic);
  } catch (const std::exception&) {
    // Not retried before the next per-user start.
    co_return;
  }
  // A newer start owns the slot; dropping this subscription ends it at the router.
  if (!subscription || generation != startGeneration_) co_return;
  auto follow = std::make_unique<TopicFollow>();
  follow->subscription = subscription;
  // The listener lives in the service's own slot, so it never outlives the service.
  follow->listener =
      subscription->events().listen([this, handler](const wamp::Event& e) { (this->*handler)(e); });
  slot = std::move(follow);
}

void CalendarService::onCartEvent(const wamp::Event& event) {
  const Json* map = firstMapArgument(event.args);
  if (map == nullptr) return;
  try {
    // A cart without "entries" keeps the entries already known.
    Cart next = cart_ ? *cart_ : Cart{};
    next.updateFromMap(*map);
    cart_ = std::move(next);
  } catch (const std::exception& e) {
    noteUnreadable("cart event", e);
    return;
  }
  onCartChange_.add(*cart_);
  onChange_.add(CalendarChange::of(CalendarChange::Kind::cart));
}

bool CalendarService::mergeFoodDay(const FoodDay& update, std::set<std::string>& changed) {
  if (!update.deliveryDate || !update.mealsGroups) return false;
  bool matched = false;
  for (const auto& loaded : foodDays_) {
    if (loaded->deliveryDate != update.deliveryDate || !loaded->mealsGroups) continue;
    for (const MealGroup& group : *update.mealsGroups) {
      if (!group.mealGroupId || !group.meals) continue;
      for (MealGroup& loadedGroup : *loaded->mealsGroups) {
        if (loadedGroup.mealGroupId != group.mealGroupId || !loadedGroup.meals) continue;
        for (const Meal& meal : *group.meals) {
          if (!meal.mealId) continue;
          for (Meal& loadedMeal : *loadedGroup.meals) {
            if (loadedMeal.mealId != meal.mealId) continue;
            matched = true;
            if (!loadedMeal.dish) continue;
            const auto before = orderStateOf(*loadedMeal.dish);
            copyOrderFields(*loadedMeal.dish, meal.dish);
            if (before != orderStateOf(*loadedMeal.dish)) {
              changed.insert(buildDishPendingKey(*loaded, loadedGroup, loadedMeal));
            }
          }
        }
      }
    }
  }
  return matched;
}

void CalendarService::onFoodDayEvent(const wamp::Event& event) {
  if (!event.args.is_array()) return;
  bool matched = false;
  std::set<std::string> changed;
  for (const Json& argument : event.args) {
    if (!argument.is_object()) continue;
    FoodDay update;
    try {
      update = FoodDay::fromMap(argument);
    } catch (const std::exception& e) {
      // One unreadable day does not hold back the others of the event.
      noteUnreadable("food-day update", e);
      continue;
    }
    matched = mergeFoodDay(update, changed) || matched;
  }
  if (matched) {
    emitFoodDays(CalendarChange::ofDishes(CalendarChange::Kind::foodDays, std::move(changed)));
  }
}

namespace {

// The same plan for the day: groups, meals and their dishes alike, so that only the order state
// can differ.
bool samePlan(const FoodDay& a, const FoodDay& b) {
  if (a.mealsGroups.has_value() != b.mealsGroups.has_value()) return false;
  if (!a.mealsGroups) return true;
  if (a.mealsGroups->size() != b.mealsGroups->size()) return false;
  for (std::size_t g = 0; g < a.mealsGroups->size(); ++g) {
    const MealGroup& x = (*a.mealsGroups)[g];
    const MealGroup& y = (*b.mealsGroups)[g];
    if (x.mealGroupId != y.mealGroupId || x.name != y.name) return false;
    if (x.meals.has_value() != y.meals.has_value()) return false;
    const std::size_t recipes = x.recipeGroups ? x.recipeGroups->size() : 0;
    if (recipes != (y.recipeGroups ? y.recipeGroups->size() : 0)) return false;
    if (!x.meals) continue;
    if (x.meals->size() != y.meals->size()) return false;
    for (std::size_t m = 0; m < x.meals->size(); ++m) {
      const Meal& p = (*x.meals)[m];
      const Meal& q = (*y.meals)[m];
      if (p.mealId != q.mealId || p.dish.has_value() != q.dish.has_value()) return false;
      if (p.dish && p.dish->id != q.dish->id) return false;
    }
  }
  return true;
}

}  // namespace

std::vector<TZDateTime> CalendarService::loadedMondays() const {
  std::vector<TZDateTime> mondays;
  for (const auto& day : foodDays_) {
    auto date = parseDeliveryDate(day->deliveryDate);
    if (!date) continue;
    const TZDateTime monday = getMonday(*date);
    if (mondays.empty() || mondays.back().instant != monday.instant) mondays.push_back(monday);
  }
  return mondays;
}

std::vector<TZDateTime> CalendarService::mondaysTouchedByCart(
    const std::optional<Cart>& ordered) const {
  std::vector<TZDateTime> touched;
  auto add = [&](const TZDateTime& day) {
    const TZDateTime monday = getMonday(day);
    for (const TZDateTime& known : touched) {
      if (known.instant == monday.instant) return;
    }
    touched.push_back(monday);
  };
  if (ordered && ordered->entries) {
    for (const CartEntry& entry : *ordered->entries) {
      if (entry.deliveryDate) {
        add(TZDateTime::fromMillisecondsSinceEpoch(*entry.deliveryDate, berlinZone()));
      }
    }
  }
  // A mark the cart no longer backs (a cart that changed while the connection was lost) is put
  // right as well.
  for (const auto& day : foodDays_) {
    auto date = parseDeliveryDate(day->deliveryDate);
    if (!date || !day->mealsGroups) continue;
    bool marked = false;
    for (const MealGroup& group : *day->mealsGroups) {
      if (!group.meals) continue;
      for (const Meal& meal : *group.meals) {
        marked = marked || (meal.dish && (meal.dish->inCartForOrder.value_or(false) ||
                                          meal.dish->inCartForCancellation.value_or(false)));
      }
    }
    if (marked) add(*date);
  }
  return touched;
}

bool CalendarService::mergeRefreshedDay(std::size_t index, std::shared_ptr<FoodDay> fresh,
                                        std::set<std::string>& changed) {
  FoodDay& loaded = *foodDays_[index];
  if (!samePlan(loaded, *fresh)) {
    // Another plan for the day: the record is replaced, its column built anew.
    foodDays_[index] = std::move(fresh);
    return true;
  }
  if (!loaded.mealsGroups) return false;
  for (std::size_t g = 0; g < loaded.mealsGroups->size(); ++g) {
    MealGroup& group = (*loaded.mealsGroups)[g];
    if (!group.meals) continue;
    for (std::size_t m = 0; m < group.meals->size(); ++m) {
      Meal& meal = (*group.meals)[m];
      const std::optional<FoodDayDish>& update = (*(*fresh->mealsGroups)[g].meals)[m].dish;
      if (!meal.dish || !update) continue;
      // Only the order state: food properties loaded meanwhile stay.
      const auto before = orderStateOf(*meal.dish);
      copyOrderFields(*meal.dish, update);
      meal.dish->allowMultipleDishOrders = update->allowMultipleDishOrders;
      if (before != orderStateOf(*meal.dish)) {
        changed.insert(buildDishPendingKey(loaded, group, meal));
      }
    }
  }
  return false;
}

Future<void> CalendarService::refreshWeeks(std::vector<TZDateTime> mondays,
                                           std::uint64_t generation) {
  auto user = authenticationService.currentUser;
  std::shared_ptr<wamp::Session> session = sessionOf(user);
  // A week that is not loaded has nothing to put right.
  const std::vector<TZDateTime> loaded = loadedMondays();
  std::erase_if(mondays, [&](const TZDateTime& monday) {
    return std::none_of(loaded.begin(), loaded.end(),
                        [&](const TZDateTime& m) { return m.instant == monday.instant; });
  });
  if (!session || mondays.empty()) co_return;
  const std::string identity = identityOf(user);
  bool days = false;
  bool merged = false;
  std::set<std::string> changed;
  for (const TZDateTime& monday : mondays) {
    Json kwargs = Json::object();
    kwargs["monday"] = CalendarDates::wireText(monday);
    std::optional<wamp::CallResult> result;
    try {
      result = co_await session->call(procedureGetCallerFoodPlan(), nullptr, kwargs);
    } catch (const std::exception&) {
      // The week stays as it was; the topics bring what changes from now on.
    }
    if (generation != startGeneration_ ||
        identityOf(authenticationService.currentUser) != identity) {
      co_return;
    }
    if (!result) continue;
    for (std::shared_ptr<FoodDay>& fresh : readWeekReply(*result)) {
      for (std::size_t i = 0; i < foodDays_.size(); ++i) {
        if (foodDays_[i]->deliveryDate != fresh->deliveryDate) continue;
        days = mergeRefreshedDay(i, std::move(fresh), changed) || days;
        merged = true;
        break;
      }
    }
  }
  if (!merged) co_return;
  CalendarChange change =
      CalendarChange::ofDishes(CalendarChange::Kind::foodDays, std::move(changed));
  change.days = days;
  emitFoodDays(std::move(change));
}

}  // namespace mensalo

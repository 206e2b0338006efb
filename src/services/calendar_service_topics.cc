// The per-user start of the calendar service and the two topics that keep the cart and the loaded
// dishes in step with the backend.
#include <glib.h>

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
  if (startedIdentity_ != identity) {
    startedIdentity_ = identity;
    cart.reset();
    foodDays.clear();
    mealGroupVisibility.clear();
    currentDay = CalendarDates::today();
    // Screens of the previous user drop what they show and load anew.
    if (hadUser) {
      emitFoodDays();
      onCartChange_.add(Cart{});
    }
  }
  co_await fetchCart(generation);
  if (generation != startGeneration_) co_return;
  co_await followTopic(cartSubscription, topicChangedCallerCart(), &CalendarService::onCartEvent,
                       generation);
  if (generation != startGeneration_) co_return;
  co_await followTopic(foodDayUpdateSubscription, topicUpdatedSimpleFoodDay(),
                       &CalendarService::onFoodDayEvent, generation);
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
  cart = std::move(fetched);
  // After a reconnect the cart may have changed elsewhere: let the screens show the fetched one.
  onCartChange_.add(*cart);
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
    Cart next = cart ? *cart : Cart{};
    next.updateFromMap(*map);
    cart = std::move(next);
  } catch (const std::exception& e) {
    noteUnreadable("cart event", e);
    return;
  }
  onCartChange_.add(*cart);
}

bool CalendarService::mergeFoodDay(const FoodDay& update) {
  if (!update.deliveryDate || !update.mealsGroups) return false;
  bool matched = false;
  for (const auto& loaded : foodDays) {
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
            if (loadedMeal.dish) copyOrderFields(*loadedMeal.dish, meal.dish);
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
    matched = mergeFoodDay(update) || matched;
  }
  if (matched) emitFoodDays();
}

}  // namespace mensalo

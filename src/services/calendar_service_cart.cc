// Cart orders, a dish's food properties on demand and the weekly meal plan as a PDF file.
#include "mensalo/wamp/session.h"
#include "src/extensions/text.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/user.h"
#include "src/services/authentication_service.h"
#include "src/services/calendar_dates.h"
#include "src/services/calendar_screen_context.h"
#include "src/services/calendar_service.h"
#include "src/services/calendar_texts.h"
#include "src/services/file_download_service.h"
#include "src/services/food_day_dish_order_snapshot.h"

namespace mensalo {

namespace {

using namespace calendar_texts;

// These are the printable ASCII characters Windows refuses in file names; of them, Linux refuses
// only the slash. Control characters are not covered here, so the caller has to drop them itself.
bool isReservedInFileNames(unsigned char c) {
  switch (c) {
    case '<':
    case '>':
    case ':':
    case '"':
    case '/':
    case '\\':
    case '|':
    case '?':
    case '*':
      return true;
    default:
      return false;
  }
}

// Turns the group's name, or its description when the name is absent or empty, into one part of a
// file name. "Menu 1/2" gives "Menu 1-2", "//" becomes "--" and falls back to "Speiseplan", as
// does a group with neither text.
std::string mealPlanSegment(const MealGroup& group) {
  const std::optional<std::string>& source =
      group.name && !group.name->empty() ? group.name : group.description;
  std::string segment;
  // The unsigned type matters: as signed chars, the bytes of a UTF-8 umlaut would be negative,
  // pass the test for less than 0x20 and be dropped.
  for (unsigned char c : source.value_or("")) {
    // Control characters would make a file name that the desktop cannot show.
    if (c < 0x20 || c == 0x7F) continue;
    segment.push_back(isReservedInFileNames(c) ? '-' : static_cast<char>(c));
  }
  // Trimming comes after the replacement loop, so spaces left at the ends by dropped control
  // characters go too.
  segment = trimmed(segment);
  // A name of nothing but reserved characters says nothing about the group.
  bool meaningful = segment.find_first_not_of("- \t") != std::string::npos;
  return meaningful ? segment : "Speiseplan";
}

}  // namespace

// The week number is not padded: a Monday in ISO week 7 and a group "Menu A" give
// "Speiseplan-Woche-KW-7-Menu A.pdf".
std::string CalendarService::mealPlanFileName(const TZDateTime& monday,
                                              const MealGroup& mealGroup) {
  return "Speiseplan-Woche-KW-" + std::to_string(isoWeekNumber(monday)) + "-" +
         mealPlanSegment(mealGroup) + ".pdf";
}

// ---- the cart ----

Future<bool> CalendarService::orderCallerCart(Gtk::Widget& context) {
  return orderCallerCart(contextOf(context));
}

Future<bool> CalendarService::orderCallerCart(std::shared_ptr<CalendarScreenContext> context) {
  // What the order touches, taken before its events change the cart.
  const std::vector<TZDateTime> touched = mondaysTouchedByCart(cart_);
  std::exception_ptr failure;
  // A missing session and a refused call both surface at the co_await, so one failure path after
  // the block serves both.
  try {
    Json kwargs = Json::object();
    kwargs["device"] = orderDeviceLabel;
    co_await callOnCurrentSession(procedureOrderCurrentCart(), kwargs);
  } catch (...) {
    failure = std::current_exception();
  }
  Texts l10n = context->localizations();
  if (failure) {
    context->showWampErrorOrFallback(
        failure, withUnreachableReason(l10n, failure, orderCartFailedText(l10n)));
    // Leaves before the refresh below: a failed order reloads no weeks.
    co_return false;
  }
  // The days the order touched show what the backend now holds, also where its events do not
  // reach (a dish still marked from a cart that changed while the connection was lost).
  unawaited(refreshWeeks(touched, startGeneration_));
  // The result tells of the order, not of the message, so it stays true when the screen has gone.
  if (!context->mounted()) co_return true;
  std::string done = orderCartDoneText(l10n);
  if (!done.empty()) {
    try {
      // Awaited, so the caller gets its result only once showInfo has finished.
      co_await context->showInfo(done);
    } catch (...) {
      // The order went through; a dialog that could not be shown changes nothing.
    }
  }
  co_return true;
}

Future<void> CalendarService::clearCallerCart(Gtk::Widget& context) {
  return clearCallerCart(contextOf(context));
}

// Neither cart_ nor a dish is touched here; on success the method ends silently, and only a
// failure reaches the screen.
Future<void> CalendarService::clearCallerCart(std::shared_ptr<CalendarScreenContext> context) {
  std::exception_ptr failure;
  try {
    co_await callOnCurrentSession(procedureClearCurrentCart(), nullptr);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  Texts l10n = context->localizations();
  context->showWampErrorOrFallback(failure,
                                   withUnreachableReason(l10n, failure, clearCartFailedText(l10n)));
}

Future<bool> CalendarService::removeCallerCartEntry(Gtk::Widget& context, std::string dishId) {
  return removeCallerCartEntry(contextOf(context), std::move(dishId));
}

// The id is taken by value because a coroutine keeps its own copy of such a parameter, which a
// reference into the cart would not give across the wait.
Future<bool> CalendarService::removeCallerCartEntry(std::shared_ptr<CalendarScreenContext> context,
                                                    std::string dishId) {
  std::exception_ptr failure;
  try {
    // Thrown inside the try block so that an empty id ends like a failed call, with a message and
    // false, but without contacting the backend.
    if (dishId.empty()) throw MissingIdentifierError("cart entry without dish id");
    Json kwargs = Json::object();
    kwargs["dishId"] = dishId;
    co_await callOnCurrentSession(procedureRemoveCallerCartEntry(), kwargs);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return true;
  Texts l10n = context->localizations();
  context->showWampErrorOrFallback(failure,
                                   withUnreachableReason(l10n, failure, removeFailedText(l10n)));
  co_return false;
}

// ---- food properties ----

std::shared_ptr<FoodDay> CalendarService::pinDayOfDish(const FoodDayDish* dish,
                                                       std::string* dishKey) const {
  // The search compares addresses, not ids: only a dish object that lives inside foodDays_ is
  // found. For a copy of it the result is null and dishKey stays as it was.
  for (const auto& day : foodDays_) {
    if (!day->mealsGroups) continue;
    for (const MealGroup& group : *day->mealsGroups) {
      if (!group.meals) continue;
      for (const Meal& meal : *group.meals) {
        if (!meal.dish || &*meal.dish != dish) continue;
        if (dishKey != nullptr) *dishKey = buildDishPendingKey(*day, group, meal);
        return day;
      }
    }
  }
  return nullptr;
}

Future<void> CalendarService::loadClientFoodPropertiesIntoDish(Gtk::Widget& context,
                                                               FoodDayDish& dish) {
  return loadClientFoodPropertiesIntoDish(contextOf(context), dish);
}

Future<void> CalendarService::loadClientFoodPropertiesIntoDish(
    std::shared_ptr<CalendarScreenContext> context, FoodDayDish& dish) {
  const FoodDayDish* key = &dish;
  // A second caller joins the running load and receives its failure as well, but its own context
  // is not used and it announces no change.
  if (auto it = foodPropertyLoads_.find(key); it != foodPropertyLoads_.end()) {
    // Copied out of the map because the first caller erases the entry once the load ends, which
    // would leave the iterator dangling.
    Future<void> running = it->second;
    co_await running;
    co_return;
  }
  // The day that holds the dish stays alive while the load waits.
  std::string dishKey;
  std::shared_ptr<FoodDay> pinned = pinDayOfDish(key, &dishKey);
  Future<void> load = runFoodPropertyLoad(std::move(context), dish);
  // Stored before the wait, so that a call arriving meanwhile finds this load instead of starting
  // another.
  foodPropertyLoads_[key] = load;
  std::exception_ptr failure;
  try {
    co_await load;
  } catch (...) {
    failure = std::current_exception();
  }
  // The entry under this address may have been replaced during the wait; comparing the shared
  // state makes sure that only this load's own entry is removed.
  if (auto it = foodPropertyLoads_.find(key);
      it != foodPropertyLoads_.end() && it->second.state() == load.state()) {
    foodPropertyLoads_.erase(it);
  }
  // Its card shows what was loaded (a CO2 row, say).
  if (pinned) {
    // Sent after a failed load too, since the rethrow comes later. The key is filled only when the
    // day was found, hence the check on pinned.
    onChange_.add(CalendarChange::ofDishes(CalendarChange::Kind::dishProperties, {dishKey}));
  }
  if (failure) std::rethrow_exception(failure);
}

Future<void> CalendarService::runFoodPropertyLoad(std::shared_ptr<CalendarScreenContext> context,
                                                  FoodDayDish& dish) {
  dish.loadingFoodProperties = true;
  std::exception_ptr failure;
  try {
    Json kwargs = Json::object();
    if (dish.id) kwargs["dishId"] = *dish.id;
    wamp::CallResult result =
        co_await callOnCurrentSession(procedureGetClientFoodPropertiesFromDish(), kwargs);
    if (result.args.is_array() && !result.args.empty() && result.args[0].is_object()) {
      // The reply describes the dish; what the customer ordered is not its business.
      auto snapshot = FoodDayDishOrderSnapshot::capture(&dish);
      // updateFromMap may throw after changing some fields, so the order state is put back on both
      // ways out.
      try {
        dish.updateFromMap(result.args[0]);
      } catch (...) {
        snapshot.restore(&dish);
        throw;
      }
      snapshot.restore(&dish);
    }
    // Reached only when neither the call nor the update threw; after a failure both flags keep
    // their earlier values.
    dish.hasLoadedFoodProperties = true;
    dish.hasLoadedComponentFoodProperties = true;
  } catch (...) {
    failure = std::current_exception();
  }
  // Cleared on success and failure alike, and before the rethrow, so that the dish does not stay
  // marked as loading.
  dish.loadingFoodProperties = false;
  if (failure) {
    Texts l10n = context->localizations();
    context->showWampErrorOrFallback(
        failure, withUnreachableReason(l10n, failure, foodPropertiesFailedText(l10n)));
    // Shown here; the caller still learns of it, so that no dialog opens without the properties.
    std::rethrow_exception(failure);
  }
}

// ---- the meal plan ----

Future<bool> CalendarService::downloadMealPlanPdf(Gtk::Widget& context, TZDateTime monday,
                                                  const MealGroup& mealGroup) {
  return downloadMealPlanPdf(contextOf(context), monday, mealGroup);
}

Future<bool> CalendarService::downloadMealPlanPdf(std::shared_ptr<CalendarScreenContext> context,
                                                  TZDateTime monday, const MealGroup& mealGroup) {
  Texts l10n = context->localizations();
  // Holding the pointer keeps the user record alive through the download, even if currentUser
  // changes meanwhile.
  std::shared_ptr<User> user = authenticationService.currentUser;
  if (!user) {
    if (context->mounted()) {
      unawaited(context->showError(mealPlanDownloadFailedMessage(
          l10n,
          std::make_exception_ptr(FileDownloadException(FileDownloadFailureKind::notAuthorized)))));
    }
    co_return false;
  }
  std::optional<std::string> mealGroupId = mealGroup.mealGroupId;
  // The fallback applies only to an absent mealGroupId. One that is present but empty does not
  // fall back to id and ends in the error below.
  if (!mealGroupId) mealGroupId = mealGroup.id;
  if (!mealGroupId || mealGroupId->empty()) {
    if (context->mounted()) {
      unawaited(context->showError(mealPlanFailedText(l10n)));
    }
    co_return false;
  }
  std::exception_ptr failure;
  bool saved = false;
  try {
    // The last use of mealGroup, ahead of the first wait in this block; later steps work on
    // fileName and the copied id, so the reference need not outlive the wait.
    const std::string fileName = mealPlanFileName(monday, mealGroup);
    auto& files = FileDownloadService::instance();
    Json kwargs = Json::object();
    kwargs["monday"] = CalendarDates::wireText(monday);
    kwargs["mealGroupId"] = *mealGroupId;
    wamp::Bytes bytes =
        co_await files.fetchBinaryPayload(*user, procedureGetCallerMealPlanPdf(), kwargs);
    const std::string label = saveLabel(l10n);
    std::optional<std::string> path = co_await files.saveBytes(bytes, fileName, label);
    // No path means that nothing was saved: no message appears and the result is false, without
    // counting as a failure.
    if (path && context->mounted()) {
      std::string shown = FileDownloadService::userVisiblePath(*path);
      if (shown.empty()) shown = fileName;
      unawaited(context->showInfo(savedText(l10n, shown)));
    }
    // Set whether or not the screen is still shown, since the file exists either way.
    saved = path.has_value();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && context->mounted()) {
    unawaited(context->showError(mealPlanDownloadFailedMessage(l10n, failure)));
  }
  co_return saved && !failure;
}

}  // namespace mensalo

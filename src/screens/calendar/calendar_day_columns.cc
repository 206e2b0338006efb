// What the day columns share: the page builder, the pending requests and the amounts that wait
// for them, the calls the cards start.
#include <gtkmm/window.h>

#include "src/models/food_day.h"
#include "src/screens/calendar/calendar_day_column.h"
#include "src/screens/calendar/co2_footprint_dialog.h"
#include "src/screens/calendar/dish_info_dialog.h"
#include "src/screens/screen.h"
#include "src/services/calendar_service.h"
#include "src/widgets/day_pager.h"
#include "src/widgets/linked_day_scroll.h"

namespace mensalo {

// ---- MealPlace ----

MealGroup* MealPlace::mealGroup() const {
  if (!day || !day->mealsGroups || group >= day->mealsGroups->size()) return nullptr;
  return &(*day->mealsGroups)[group];
}

Meal* MealPlace::resolveMeal() const {
  MealGroup* g = mealGroup();
  if (g == nullptr || !meal || !g->meals || *meal >= g->meals->size()) return nullptr;
  return &(*g->meals)[*meal];
}

// ---- CalendarDayColumns ----

CalendarDayColumns::CalendarDayColumns(CalendarService& service, Gtk::Widget& screen)
    : service(service), screen_(screen) {}

CalendarDayColumns::~CalendarDayColumns() = default;

bool CalendarDayColumns::mounted() const {
  if (auto* s = dynamic_cast<Screen*>(&screen_)) return s->mounted();
  return screen_.get_toplevel() != nullptr && screen_.get_toplevel()->get_is_toplevel();
}

Gtk::Widget* CalendarDayColumns::buildColumn(int index) {
  if (index < 0 || index >= static_cast<int>(service.foodDays().size())) return nullptr;
  // Made on its day's shared controller: putting it there afterwards sets up the view's scrolling
  // a second time.
  const std::string key = LinkedDayScroll::dayKey(service.foodDays()[index]->deliveryDate, index);
  Glib::RefPtr<Gtk::Adjustment> scroll = linked_ != nullptr
                                             ? linked_->getLinkedScrollController(key)
                                             : Glib::RefPtr<Gtk::Adjustment>();
  auto* column = Gtk::make_managed<DayColumn>(*this, service.foodDays()[index], index, scroll);
  if (linked_ != nullptr) linked_->attach(key, *column);
  return column;
}

std::optional<std::pair<int, int>> CalendarDayColumns::firstFrameSize(int index) const {
  if (pager_ == nullptr || !pager_->isVisiblePage(index)) return std::nullopt;
  // Scrolled down, the column opens at the shared position, which needs its whole length.
  if (linked_ != nullptr && linked_->linkedScrollFraction() > 0) return std::nullopt;
  return pager_->pageSize();
}

bool CalendarDayColumns::isPending(const std::string& dishKey,
                                   const std::string& mealGroupKey) const {
  return pending_.isDishPending(dishKey) || pending_.isMealGroupPending(mealGroupKey);
}

void CalendarDayColumns::setPendingOrderEvent(PendingOrderEvent event) {
  pending_ = std::move(event);
  sendWaitingAmounts();
}

std::vector<std::string> CalendarDayColumns::waitingAmounts() const {
  std::vector<std::string> keys;
  for (const auto& [key, waiting] : waiting_)
    keys.push_back(key);
  return keys;
}

void CalendarDayColumns::sendWaitingAmounts() {
  std::vector<std::string> free;
  for (const auto& [key, waiting] : waiting_) {
    if (!isPending(key, waiting.mealGroupKey)) free.push_back(key);
  }
  for (const std::string& key : free) {
    WaitingAmount waiting = std::move(waiting_.at(key));
    waiting_.erase(key);
    lastOrder_ = order(waiting.place, waiting.amount);
  }
}

std::function<void(std::optional<int>)> CalendarDayColumns::orderAction(MealPlace place) {
  // A stepper reports an amount still pending when its card is destroyed (the page was dropped
  // or built anew): the action then outlives the card and its column, and ends with the columns.
  std::weak_ptr<int> life = life_;
  return [this, life, place = std::move(place)](std::optional<int> amount) {
    if (!life.expired()) noteOrder(order(place, amount));
  };
}

Future<void> CalendarDayColumns::order(const MealPlace& place, std::optional<int> amount) {
  MealGroup* group = place.mealGroup();
  Meal* meal = place.resolveMeal();
  if (group == nullptr || meal == nullptr || !mounted()) co_return;
  std::shared_ptr<FoodDay> day = place.day;
  if (amount) {
    const std::string dishKey = CalendarService::buildDishPendingKey(*day, *group, *meal);
    const std::string groupKey = CalendarService::buildMealGroupPendingKey(*day, *group);
    if (isPending(dishKey, groupKey)) {
      // Committed while a request of the dish or its group runs: kept, the newest amount
      // winning, and sent once the group is free.
      waiting_[dishKey] = {place, *amount, groupKey};
      co_return;
    }
  }
  Future<void> running = Future<void>::ready();
  Future<bool> toggled = Future<bool>::ready(false);
  // The card shows the expected state, the pending marks and the answer as the service
  // announces them.
  if (amount) {
    running = service.setOrderAmount(screen_, *amount, *day, *group, *meal);
  } else {
    toggled = service.toggleOrder(screen_, *day, *group, *meal);
  }
  try {
    co_await running;
    co_await toggled;
  } catch (...) {
    // The service shows what failed; the card shows the state it holds afterwards.
  }
}

Future<void> CalendarDayColumns::showInfo(const MealPlace& place) {
  Meal* meal = place.resolveMeal();
  if (meal == nullptr || !meal->dish || !mounted()) co_return;
  std::weak_ptr<int> life = life_;
  const FoodDayDish& dish = *meal->dish;
  if (!dish.hasLoadedFoodProperties.value_or(false) ||
      !dish.hasLoadedComponentFoodProperties.value_or(false)) {
    std::shared_ptr<FoodDay> keep = place.day;
    try {
      co_await service.loadClientFoodPropertiesIntoDish(screen_, *meal->dish);
    } catch (...) {
      // The service reports the failure; no dialog without the properties.
      co_return;
    }
    if (life.expired() || !mounted()) co_return;
  }
  Meal* now = place.resolveMeal();
  if (now == nullptr || !now->dish) co_return;
  co_await DishInfoDialog::show(screen_, *now->dish);
}

void CalendarDayColumns::showCo2(const MealPlace& place) {
  Meal* meal = place.resolveMeal();
  if (meal == nullptr || !meal->dish || !mounted()) return;
  unawaited(Co2FootprintDialog::show(screen_, *meal->dish));
}

}  // namespace mensalo

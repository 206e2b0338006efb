/*
 * Answers the calls around the meal calendar: weekly plan, cart, orders, cancellations, dish
 * details and the printable plan. One CalendarBackend serves all customers from the loaded plan
 * and keeps a CustomerState for each authid in memory, filled from the plan's seeds on first use.
 * A changing call resolves its dishes, checks the rules, alters the state, replies and then
 * publishes the new cart and the affected days to that customer. Dishes are not stored but
 * computed from day, group and meal, so dishId and parseDishId must stay each other's inverse.
 */
#include "calendar_procedures.h"

#include "calendar_dates.h"
#include "invoice_procedures.h"
#include "simulator.h"
#include "simulator_data.h"

#include <date/tz.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "mensalo/async/scheduler.h"
#include "src/config/endpoints.h"

namespace mensalo::simulator {

namespace {

using Reply = std::shared_ptr<wamp::LocalRouter::Reply>;
using Call = wamp::LocalRouter::CallContext;

std::string topic(const std::string& name) {
  return std::string(endpoints::kRealm) + "." + name;
}

void invalid(const Reply& reply, const std::string& message) {
  reply->error("wamp.error.invalid_argument", Json::array(), Json{{"userMessage", message}});
}

// Unlike invalid, which reports malformed arguments under a general WAMP error, this answers with
// an error name of the realm for well-formed calls that the rules turn down.
void refuse(const Reply& reply, const std::string& uri, const std::string& message) {
  reply->error(topic(uri), Json::array(), Json{{"userMessage", message}});
}

// A dish's place in the plan. The group is an index into the plan's mealGroups and equally into
// groupKeys_; the meal is an index into that group's meals.
struct DishRef {
  Day day;
  std::size_t group = 0;
  std::size_t meal = 0;
};

// A change the customer has prepared but not yet sent. The add handlers drop a dish's old line
// before adding a new one, so a dish doesn't collect several.
struct CartLine {
  std::string dishId;
  std::int64_t amount = 1;
  // When set, the amount is that of the order to be cancelled, not a number of portions to add.
  bool cancellation = false;
};

// Everything remembered about one customer. Orders, cancelled dishes, cart lines and sold-out
// dishes are all keyed by the text that dishId builds.
struct CustomerState {
  // Indexes of the meal groups this customer may see, in the order of the customer's seed list.
  // Dishes of other groups count as unknown.
  std::vector<std::size_t> groups;
  // Portions ordered for each dish id. Having an entry is what makes a dish ordered, so a
  // cancellation erases it instead of setting zero.
  std::map<std::string, std::int64_t> orders;
  // Dishes whose order was cancelled (until they are ordered again).
  std::set<std::string> canceled;
  std::vector<CartLine> cart;
  // Filled from the seeds only; no call changes it.
  std::set<std::string> soldOut;
};

class CalendarBackend {
 public:
  CalendarBackend(std::weak_ptr<wamp::LocalRouter> router, Json plan,
                  std::function<std::int64_t()> nowMs)
      : router_(std::move(router)), plan_(std::move(plan)), nowMs_(std::move(nowMs)) {
    // Must hold one key for each group, in the plan's order, because the same index is used for
    // both lists.
    for (const auto& group : plan_.value("mealGroups", Json::array()))
      groupKeys_.push_back(group.value("key", ""));
  }

  // The handlers hold the backend: it lives as long as the router keeps its procedures.
  static void registerAll(const std::shared_ptr<CalendarBackend>& self, wamp::LocalRouter& router);

 private:
  // The date is taken from Berlin's local time: 23:30 UTC on 1 March is already 2 March there.
  Day today() const {
    auto now =
        std::chrono::sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(nowMs_()));
    return Day(date::floor<date::days>(berlin()->to_local(now)).time_since_epoch());
  }
  // Whether orders and cancellations for the day are still taken: days to come, and today until
  // the kitchen's deadline (the hour in Berlin that the plan names; none closes today).
  bool open(Day day) const {
    // Later days are open without any look at the plan's range; parseDishId is what keeps days
    // outside it away.
    if (day > today()) return true;
    if (day < today() || !plan_.contains("orderDeadlineHour")) return false;
    auto now =
        std::chrono::sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(nowMs_()));
    auto local = berlin()->to_local(now);
    auto hour = date::floor<std::chrono::hours>(local - date::floor<date::days>(local)).count();
    // Only full hours count. With a deadline of 9, an order at 08:59 has hour 8 and is taken,
    // while at 09:00 it is refused.
    return hour < plan_.value("orderDeadlineHour", 0);
  }
  // Covers whole weeks, from Monday to Sunday. The upper bound is exclusive, hence the extra week:
  // with the defaults 4 and 6, any day in the week of 2026-03-02 allows 2026-02-02 up to and
  // including 2026-04-19.
  bool inRange(Day day) const {
    Day monday = mondayOf(today());
    return day >= monday - date::weeks(plan_.value("weeksBack", 4)) &&
           day < monday + date::weeks(plan_.value("weeksAhead", 6) + 1);
  }
  static bool schoolDay(Day day) { return date::weekday(day).iso_encoding() <= 5; }
  // The index is not checked, so it must come from a customer's groups or a parsed DishRef.
  const Json& group(std::size_t g) const { return plan_["mealGroups"][g]; }
  std::size_t mealCount(std::size_t g) const {
    return group(g).value("meals", Json::array()).size();
  }

  // For 2 March 2026, a group with the key "menu" and its first meal this gives
  // "d-20260302-menu-0". The date has a fixed width, which parseDishId relies on.
  std::string dishId(Day day, std::size_t g, std::size_t m) const {
    return "d-" + compact(day) + "-" + groupKeys_[g] + "-" + std::to_string(m);
  }
  std::optional<DishRef> parseDishId(const CustomerState& state, const std::string& id) const;
  // Picks a dish by rotation, so the same day and meal always show the same one. 2026-03-02 is day
  // 20514 since the epoch: with 10 dishes, meal 1 takes index 20516 % 10 = 6, and the next day 7.
  // The dish list must not be empty, since its size is the divisor.
  const Json& dishTemplate(const DishRef& ref) const {
    const Json& dishes = group(ref.group)["dishes"];
    auto index = static_cast<std::size_t>(ref.day.time_since_epoch().count()) + ref.meal * 2;
    return dishes[index % dishes.size()];
  }
  std::optional<DishRef> refFromSeed(const CustomerState& state, const Json& seed) const;

  CustomerState& stateOf(const std::string& customer);
  // Returns null when the dish is not in the cart. The pointer is good only until the cart
  // changes.
  const CartLine* cartLine(const CustomerState& state, const std::string& id) const {
    for (const auto& line : state.cart)
      if (line.dishId == id) return &line;
    return nullptr;
  }
  // Sold-out dishes can't be ordered, but an existing order for one can still be cancelled,
  // because cancelling asks open alone.
  bool orderable(const CustomerState& state, const DishRef& ref) const {
    return open(ref.day) && state.soldOut.count(dishId(ref.day, ref.group, ref.meal)) == 0;
  }
  // The dish text; a group's mark (a picture with its explanation) follows its dishes' texts.
  Json descriptionMap(const Json& dish, const Json& group) const;
  // The data gives portion weights in grams; the records carry kilograms.
  static Json weightKilograms(const Json& dish) { return dish.value("weight", 0.0) / 1000; }
  Json dishMap(const CustomerState& state, const DishRef& ref) const;
  Json dayMap(const CustomerState& state, Day day) const;
  Json cartMap(const CustomerState& state) const;
  Json foodProperties(const DishRef& ref) const;
  void tell(const std::string& customer, const CustomerState& state, std::set<Day> days,
            bool cartChanged);

  void foodPlan(const Call& call, const Reply& reply);
  void addOrder(const Call& call, const Reply& reply);
  void addCancellation(const Call& call, const Reply& reply);
  void removeEntry(const Call& call, const Reply& reply);
  void orderCart(const Call& call, const Reply& reply);
  void clearCart(const Call& call, const Reply& reply);
  void properties(const Call& call, const Reply& reply);
  void mealPlanPdf(const Call& call, const Reply& reply);
  // The dish named by the call's "dishId", or an answered error.
  std::optional<DishRef> requestedDish(const Call& call, const Reply& reply);

  // Weak because the router's handlers hold this backend; a shared pointer back would keep both
  // alive for good.
  std::weak_ptr<wamp::LocalRouter> router_;
  Json plan_;
  // Milliseconds since the epoch, asked anew at each use, so that today and the deadline move on
  // while the simulator runs.
  std::function<std::int64_t()> nowMs_;
  std::vector<std::string> groupKeys_;
  // Keyed by authid. Map entries stay where they are when others are added, so the references that
  // stateOf returns remain valid.
  std::map<std::string, CustomerState> customers_;
};

// Reads an id back into its parts and accepts it only for a dish this customer can be shown: one
// of the customer's groups, an existing meal, a weekday and a week within the plan's range.
// Everything else gives nullopt.
std::optional<DishRef> CalendarBackend::parseDishId(const CustomerState& state,
                                                    const std::string& id) const {
  // "d-<yyyymmdd>-<group key>-<meal>"
  if (id.size() < 14 || id.compare(0, 2, "d-") != 0 || id[10] != '-') return std::nullopt;
  std::string date = id.substr(2, 8);
  auto day = dayOf(date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2));
  // Searching from the end lets a group key contain dashes itself. The key starts at 11, so a last
  // dash at 11 or before means that the key is empty or its closing dash is missing.
  auto dash = id.rfind('-');
  if (!day || dash <= 11) return std::nullopt;
  std::string key = id.substr(11, dash - 11);
  for (std::size_t g : state.groups) {
    if (groupKeys_[g] != key) continue;
    std::size_t meal = 0;
    // stoul throws when no number follows the dash or when it is too large; both make the id
    // unknown rather than fail the call.
    try {
      meal = std::stoul(id.substr(dash + 1));
    } catch (...) {
      return std::nullopt;
    }
    if (meal >= mealCount(g) || !schoolDay(*day) || !inRange(*day)) return std::nullopt;
    return DishRef{*day, g, meal};
  }
  return std::nullopt;
}

// Seeds are placed relative to the current week so that the data doesn't age. On Wednesday
// 2026-03-04, weekOffset 1 and weekday 2 mean Tuesday 2026-03-10. A weekend day or a group the
// customer lacks gives nullopt, and the seed is skipped.
std::optional<DishRef> CalendarBackend::refFromSeed(const CustomerState& state,
                                                    const Json& seed) const {
  Day day = mondayOf(today()) + date::weeks(seed.value("weekOffset", 0)) +
            date::days(seed.value("weekday", 1) - 1);
  std::string key = seed.value("group", "");
  for (std::size_t g : state.groups) {
    if (groupKeys_[g] == key && schoolDay(day)) {
      // A meal number beyond the group's last is drawn back to it: 5 in a group of two meals
      // becomes 1.
      return DishRef{day, g, std::min<std::size_t>(seed.value("meal", 0), mealCount(g) - 1)};
    }
  }
  return std::nullopt;
}

// Returns the customer's state and builds it from the seeds on the first call. The order of the
// steps matters: refFromSeed searches the groups, and seeded cancellations need the orders. The
// plan must hold a customers object; a customer not listed there starts with no groups and thus
// sees no meals.
CustomerState& CalendarBackend::stateOf(const std::string& customer) {
  auto found = customers_.find(customer);
  if (found != customers_.end()) return found->second;
  CustomerState& state = customers_[customer];
  const Json seeds = plan_["customers"].value(customer, Json::object());
  for (const auto& key : seeds.value("mealGroups", Json::array())) {
    for (std::size_t g = 0; g < groupKeys_.size(); ++g)
      if (groupKeys_[g] == key.get<std::string>()) state.groups.push_back(g);
  }
  for (const auto& seed : seeds.value("orders", Json::array())) {
    if (auto ref = refFromSeed(state, seed))
      state.orders[dishId(ref->day, ref->group, ref->meal)] = seed.value("amount", 1);
  }
  for (const auto& seed : seeds.value("cart", Json::array())) {
    auto ref = refFromSeed(state, seed);
    // Lines for closed days are left out, as a single one would make orderCart refuse the whole
    // cart.
    if (!ref || !open(ref->day)) continue;
    std::string id = dishId(ref->day, ref->group, ref->meal);
    bool cancellation = seed.value("kind", "order") == "cancellation";
    // A cancellation makes sense only for an order that exists. Its amount is then taken from that
    // order, not from the seed.
    if (cancellation && state.orders.count(id) == 0) continue;
    state.cart.push_back(
        {id, cancellation ? state.orders[id] : seed.value("amount", 1), cancellation});
  }
  for (const auto& seed : seeds.value("soldOut", Json::array())) {
    if (auto ref = refFromSeed(state, seed))
      state.soldOut.insert(dishId(ref->day, ref->group, ref->meal));
  }
  return state;
}

// Builds the text as sections: the dish's own words, then its marks, then the group's mark. The
// last two are superscript and carry a tooltip.
Json CalendarBackend::descriptionMap(const Json& dish, const Json& group) const {
  Json sections = Json::array();
  // Sections are shown one after the other as they are: each later part brings its own blank.
  for (const auto& part : dish.value("text", Json::array()))
    sections.push_back({{"text", (sections.empty() ? "" : " ") + part.get<std::string>()}});
  Json allergens = dish.value("allergens", Json::array());
  Json additives = dish.value("additives", Json::array());
  std::string marks;
  // Allergens come before additives. Gluten, Milch and Farbstoff give the marks "A,G,1" and the
  // tooltip "Gluten, Milch; Farbstoff".
  for (const Json* list : {&allergens, &additives}) {
    for (const auto& name : *list) {
      if (!marks.empty()) marks += ",";
      marks += markOf(name.get<std::string>());
    }
  }
  if (!marks.empty()) {
    std::string tooltip = joined(allergens, ", ");
    if (!additives.empty()) tooltip += (tooltip.empty() ? "" : "; ") + joined(additives, ", ");
    sections.push_back({{"text", marks}, {"superscript", true}, {"tooltip", tooltip}});
  }
  // A group without a mark yields null here and adds no section.
  if (const Json mark = group.value("mark", Json()); mark.is_object()) {
    sections.push_back({{"text", mark.value("text", "")},
                        {"superscript", true},
                        {"iconDataUrl", mark.value("icon", "")},
                        {"tooltip", mark.value("tooltip", "")}});
  }
  return {{"textSections", sections},
          {"allergens", namedList(allergens)},
          {"additives", namedList(additives)}};
}

// Joins the fixed dish data with what this customer has done about it. The amount is what is
// ordered and cartAmount what is waiting in the cart; the two can differ until the cart is sent.
Json CalendarBackend::dishMap(const CustomerState& state, const DishRef& ref) const {
  const Json& dish = dishTemplate(ref);
  const std::string id = dishId(ref.day, ref.group, ref.meal);
  auto order = state.orders.find(id);
  bool ordered = order != state.orders.end();
  const CartLine* line = cartLine(state, id);
  bool multiple = group(ref.group).value("multiplePortions", false);
  // The local variable hides the method of the same name, which is why the call goes through this.
  bool open = this->open(ref.day);
  // The maxAmount of 5 or 1 has to match the limits that addOrder enforces.
  return {{"id", id},
          {"planningSlotId", "slot-" + id},
          {"deliveryDate", epochMs(ref.day)},
          {"mealId", groupKeys_[ref.group] + "-meal-" + std::to_string(ref.meal)},
          {"mealGroupId", group(ref.group)["mealGroupId"]},
          {"name", dish["name"]},
          {"dishDescription", descriptionMap(dish, group(ref.group))},
          {"isArticleBased", false},
          {"ordered", ordered},
          {"canceled", state.canceled.count(id) > 0},
          {"isOrderable", orderable(state, ref)},
          {"isCancelable", ordered && open},
          {"allowMultipleDishOrders", multiple},
          {"maxAmount", multiple ? 5 : 1},
          {"inCartForOrder", line != nullptr && !line->cancellation},
          {"inCartForCancellation", line != nullptr && line->cancellation},
          {"amount", ordered ? order->second : 0},
          {"cartAmount", line != nullptr ? line->amount : 0},
          {"allergens", namedList(dish.value("allergens", Json::array()))},
          {"additives", namedList(dish.value("additives", Json::array()))},
          {"caloriesPer100g", dish["calories"]},
          {"co2Per100g", dish["co2"]},
          {"dishWeight", weightKilograms(dish)}};
}

// Weekends and days outside the range still give a record, but with no groups, so a week keeps its
// seven days.
Json CalendarBackend::dayMap(const CustomerState& state, Day day) const {
  Json groups = Json::array();
  if (schoolDay(day) && inRange(day)) {
    for (std::size_t g : state.groups) {
      const Json& info = group(g);
      Json meals = Json::array();
      for (std::size_t m = 0; m < mealCount(g); ++m) {
        std::string id = dishId(day, g, m);
        meals.push_back({{"id", "meal-" + id},
                         {"mealId", groupKeys_[g] + "-meal-" + std::to_string(m)},
                         {"name", info["meals"][m]},
                         {"orderNumber", m},
                         {"grossPrice", info.value("price", 0.0)},
                         {"dish", dishMap(state, DishRef{day, g, m})}});
      }
      // The orderNumber is the group's index in the plan, not its place in the customer's list.
      groups.push_back({{"id", "group-" + groupKeys_[g]},
                        {"mealGroupId", info["mealGroupId"]},
                        {"name", info["name"]},
                        {"description", info["description"]},
                        {"orderNumber", g},
                        {"meals", meals}});
    }
  }
  // The day carries its date as text, whereas the dishes within it carry milliseconds.
  return {{"deliveryDate", wireText(day)}, {"mealsGroups", groups}};
}

Json CalendarBackend::cartMap(const CustomerState& state) const {
  Json entries = Json::array();
  for (const auto& line : state.cart) {
    auto ref = parseDishId(state, line.dishId);
    // A line can lose its dish as time goes on, once its day falls out of the plan's range. It is
    // then left out of the record but stays in the cart.
    if (!ref) continue;
    const Json& dish = dishTemplate(*ref);
    auto order = state.orders.find(line.dishId);
    // An order line for a dish that is already ordered is a change to that order, not a new one.
    bool changed = !line.cancellation && order != state.orders.end();
    entries.push_back({{"dishId", line.dishId},
                       {"deliveryDate", epochMs(ref->day)},
                       {"amount", line.amount},
                       {"dishDescription", descriptionMap(dish, group(ref->group))},
                       {"meal", dish["name"]},
                       {"mealGroup", group(ref->group)["name"]},
                       {"selectedArticles", Json::array()},
                       {"isCanceled", line.cancellation},
                       {"isChanged", changed}});
  }
  return {{"entries", entries}};
}

// The data gives energy and nutrients for 100 grams, so each dose is scaled by the portion: 120
// kcal at 350 grams make 120 * 350 / 100 = 420.
Json CalendarBackend::foodProperties(const DishRef& ref) const {
  const Json& dish = dishTemplate(ref);
  double weight = dish.value("weight", 0.0);
  Json nutritions = Json::array({{{"name", "Energie"},
                                  {"unit", {{"unit", "kcal"}}},
                                  {"normedDose", dish["calories"]},
                                  {"dose", dish.value("calories", 0.0) * weight / 100}}});
  const Json nutrition = dish.value("nutrition", Json::object());
  for (const auto& [name, value] : nutrition.items()) {
    nutritions.push_back({{"name", name},
                          {"unit", {{"unit", "g"}}},
                          {"normedDose", value},
                          {"dose", value.get<double>() * weight / 100}});
  }
  Json components = Json::array();
  Json carbs = Json::array();
  for (const auto& component : dish.value("components", Json::array())) {
    components.push_back({{"name", component["name"]},
                          {"allergens", namedList(component.value("allergens", Json::array()))},
                          {"additives", namedList(component.value("additives", Json::array()))}});
    // The carbohydrates of a component are passed on as they stand in the data, without scaling by
    // weight.
    carbs.push_back({{"componentName", component["name"]},
                     {"dose", component.value("carbs", 0.0)},
                     {"unit", {{"unit", "g"}}}});
  }
  return {{"id", dishId(ref.day, ref.group, ref.meal)},
          {"allergens", namedList(dish.value("allergens", Json::array()))},
          {"additives", namedList(dish.value("additives", Json::array()))},
          {"componentAllergens", components},
          {"nutritions", nutritions},
          {"carbsValues", carbs},
          {"caloriesPer100g", dish["calories"]},
          {"co2Per100g", dish["co2"]},
          {"dishWeight", weightKilograms(dish)}};
}

// Publishes the state as it is now, so it must be called after the change. The days are needed
// besides the cart because each dish record shows its own order and cart status.
void CalendarBackend::tell(const std::string& customer, const CustomerState& state,
                           std::set<Day> days, bool cartChanged) {
  auto router = router_.lock();
  if (!router) return;
  if (cartChanged) {
    router->publishTo(customer, topic("changed.caller.cart"), Json::array({cartMap(state)}));
  }
  Json updates = Json::array();
  for (Day day : days)
    updates.push_back(dayMap(state, day));
  // Each day is an argument of its own in the event, while the cart above is wrapped as a single
  // argument. The set has put the days in ascending order.
  if (!updates.empty()) router->publishTo(customer, topic("updated.simple.food.day"), updates);
}

// An empty result means that the call has already been answered with an error, so the caller must
// return without replying again.
std::optional<DishRef> CalendarBackend::requestedDish(const Call& call, const Reply& reply) {
  auto id = call.kwargs.find("dishId");
  if (id == call.kwargs.end() || !id->is_string()) {
    invalid(reply, "Es wurde kein Gericht angegeben.");
    return std::nullopt;
  }
  auto ref = parseDishId(stateOf(call.authid), id->get<std::string>());
  if (!ref) refuse(reply, "error.unknown.dish", "Dieses Gericht gibt es nicht.");
  return ref;
}

// Any day of the wanted week will do, since it is moved back to its Monday.
void CalendarBackend::foodPlan(const Call& call, const Reply& reply) {
  auto monday = call.kwargs.find("monday");
  std::optional<Day> day;
  if (monday != call.kwargs.end() && monday->is_string()) day = dayOf(monday->get<std::string>());
  if (!day) return invalid(reply, "Die Woche ist nicht lesbar.");
  const CustomerState& state = stateOf(call.authid);
  Json days = Json::array();
  Day first = mondayOf(*day);
  // The range consists of whole weeks, so checking the Monday covers all seven days. A week
  // outside it is answered with an empty list, not an error.
  if (inRange(first)) {
    for (int i = 0; i < 7; ++i)
      days.push_back(dayMap(state, first + date::days(i)));
  }
  reply->result(Json::array({{{"foodDays", days}}}));
}

// Puts a dish into the cart or, with orderWithoutCart, orders it at once. The state changes only
// after all checks have passed. The amount replaces an earlier one: 2 followed by 3 leaves 3.
void CalendarBackend::addOrder(const Call& call, const Reply& reply) {
  auto ref = requestedDish(call, reply);
  if (!ref) return;
  CustomerState& state = stateOf(call.authid);
  std::int64_t amount = 1;
  if (auto it = call.kwargs.find("amount"); it != call.kwargs.end()) {
    if (!it->is_number_integer() || it->get<std::int64_t>() < 1)
      return invalid(reply, "Die Anzahl muss eine ganze Zahl ab 1 sein.");
    amount = it->get<std::int64_t>();
  }
  bool multiple = group(ref->group).value("multiplePortions", false);
  if (!multiple && amount != 1) {
    return refuse(reply, "error.amount",
                  "Von diesem Gericht kann nur eine Portion bestellt werden.");
  }
  if (multiple && amount > 5) return refuse(reply, "error.amount", "Höchstens 5 Portionen.");
  if (!orderable(state, *ref)) {
    return refuse(reply, "error.order.deadline",
                  "Eine Bestellung ist für diesen Tag nicht mehr möglich.");
  }
  // The id is built anew from the parsed parts, so the state's keys have one spelling whatever the
  // caller sent.
  const std::string id = dishId(ref->day, ref->group, ref->meal);
  bool direct = call.kwargs.value("orderWithoutCart", false);
  // Removing the old line keeps the dish to one line and also turns a waiting cancellation back
  // into an order.
  std::erase_if(state.cart, [&](const CartLine& l) { return l.dishId == id; });
  if (direct) {
    // Ordering again lifts an earlier cancellation, so a dish is not shown as both ordered and
    // canceled.
    state.orders[id] = amount;
    state.canceled.erase(id);
  } else {
    state.cart.push_back({id, amount, false});
  }
  reply->result();
  tell(call.authid, state, {ref->day}, true);
}

// Cancels a placed order, at once or by way of the cart. Through the cart, the order stays in
// force until orderCart runs.
void CalendarBackend::addCancellation(const Call& call, const Reply& reply) {
  auto ref = requestedDish(call, reply);
  if (!ref) return;
  CustomerState& state = stateOf(call.authid);
  const std::string id = dishId(ref->day, ref->group, ref->meal);
  auto order = state.orders.find(id);
  if (order == state.orders.end()) {
    return refuse(reply, "error.not.ordered", "Dieses Gericht ist nicht bestellt.");
  }
  if (!open(ref->day)) {
    return refuse(reply, "error.cancellation.deadline",
                  "Eine Abbestellung ist für diesen Tag nicht mehr möglich.");
  }
  std::erase_if(state.cart, [&](const CartLine& l) { return l.dishId == id; });
  if (call.kwargs.value("orderWithoutCart", false)) {
    // The iterator found above is still good here, because only the cart was touched in between.
    state.orders.erase(order);
    state.canceled.insert(id);
  } else {
    // The whole order is cancelled, so the line takes over its full amount.
    state.cart.push_back({id, order->second, true});
  }
  reply->result();
  tell(call.authid, state, {ref->day}, true);
}

// Takes a line out of the cart and leaves any placed order alone. It also succeeds when the dish
// has no line.
void CalendarBackend::removeEntry(const Call& call, const Reply& reply) {
  auto ref = requestedDish(call, reply);
  if (!ref) return;
  CustomerState& state = stateOf(call.authid);
  const std::string id = dishId(ref->day, ref->group, ref->meal);
  std::erase_if(state.cart, [&](const CartLine& l) { return l.dishId == id; });
  reply->result();
  tell(call.authid, state, {ref->day}, true);
}

// Sends the cart as a whole or not at all: the first loop only checks, the second applies. Joining
// them would leave earlier lines carried out when a later one is refused.
void CalendarBackend::orderCart(const Call& call, const Reply& reply) {
  CustomerState& state = stateOf(call.authid);
  if (state.cart.empty()) return refuse(reply, "error.cart.empty", "Der Warenkorb ist leer.");
  std::set<Day> days;
  for (const auto& line : state.cart) {
    auto ref = parseDishId(state, line.dishId);
    // The missing dish is tested first because the other conditions read it. Cancellations need
    // only an open day, orders also a dish that isn't sold out.
    if (!ref || !open(ref->day) || (!line.cancellation && !orderable(state, *ref))) {
      return refuse(reply, "error.order.deadline",
                    "Für mindestens einen Tag im Warenkorb ist die Bestellfrist abgelaufen.");
    }
    days.insert(ref->day);
  }
  for (const auto& line : state.cart) {
    if (line.cancellation) {
      state.orders.erase(line.dishId);
      state.canceled.insert(line.dishId);
    } else {
      state.orders[line.dishId] = line.amount;
      state.canceled.erase(line.dishId);
    }
  }
  // Cleared before tell, so the published cart is empty and the day records no longer show the
  // dishes as waiting.
  state.cart.clear();
  reply->result();
  tell(call.authid, state, days, true);
}

void CalendarBackend::clearCart(const Call& call, const Reply& reply) {
  CustomerState& state = stateOf(call.authid);
  // The days must be gathered before the cart is emptied. With an empty cart there are none, and
  // only the cart event goes out.
  std::set<Day> days;
  for (const auto& line : state.cart) {
    if (auto ref = parseDishId(state, line.dishId)) days.insert(ref->day);
  }
  state.cart.clear();
  reply->result();
  tell(call.authid, state, days, true);
}

void CalendarBackend::properties(const Call& call, const Reply& reply) {
  auto ref = requestedDish(call, reply);
  if (!ref) return;
  reply->result(Json::array({foodProperties(*ref)}));
}

// Lists one group's dishes from Monday to Friday below a title line and returns them as a PDF.
// Week, group and range are checked in that order, and the first failure decides the error.
void CalendarBackend::mealPlanPdf(const Call& call, const Reply& reply) {
  auto monday = call.kwargs.find("monday");
  std::optional<Day> day;
  if (monday != call.kwargs.end() && monday->is_string()) day = dayOf(monday->get<std::string>());
  std::string wanted;
  if (auto it = call.kwargs.find("mealGroupId"); it != call.kwargs.end() && it->is_string())
    wanted = it->get<std::string>();
  if (!day) return invalid(reply, "Die Woche ist nicht lesbar.");
  const CustomerState& state = stateOf(call.authid);
  std::optional<std::size_t> found;
  for (std::size_t g : state.groups) {
    // The group may be named by the plan's mealGroupId or by the "group-" id that dayMap hands
    // out.
    if (group(g)["mealGroupId"] == wanted || "group-" + groupKeys_[g] == wanted) found = g;
  }
  if (!found) {
    return refuse(reply, "error.unknown.meal.group",
                  "Für diese Speisegruppe gibt es keinen Speiseplan.");
  }
  Day first = mondayOf(*day);
  if (!inRange(first)) {
    return refuse(reply, "error.no.meal.plan", "Für diese Woche gibt es noch keinen Speiseplan.");
  }
  static const char* weekdays[] = {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag"};
  std::vector<std::string> lines;
  // Five days, matching the weekdays table; a larger count would read past its end.
  for (std::size_t i = 0; i < 5; ++i) {
    Day d = first + date::days(i);
    date::year_month_day ymd(d);
    char date[16];
    std::snprintf(date, sizeof date, "%02u.%02u.%04d", static_cast<unsigned>(ymd.day()),
                  static_cast<unsigned>(ymd.month()), static_cast<int>(ymd.year()));
    for (std::size_t m = 0; m < mealCount(*found); ++m) {
      const Json& dish = dishTemplate(DishRef{d, *found, m});
      std::string marks;
      // Only allergens are printed here, one after the other without commas: Gluten and Milch give
      // "(AG)".
      for (const auto& a : dish.value("allergens", Json::array()))
        marks += markOf(a.get<std::string>());
      lines.push_back(std::string(weekdays[i]) + ", " + date + ": " +
                      dish["name"].get<std::string>() + (marks.empty() ? "" : " (" + marks + ")"));
    }
  }
  // ISO week: counted in the year of the week's Thursday.
  date::year weekYear = date::year_month_day(first + date::days(3)).year();
  // 4 January always lies in week 1. For the week of 2026-03-02, that week's Monday is 2025-12-29,
  // 63 days earlier, so 63 / 7 + 1 = 10.
  unsigned week = static_cast<unsigned>(
      ((first - mondayOf(Day(weekYear / date::January / 4))).count() / 7) + 1);
  // The date is cut out of the wire text: "2026-03-02..." has the day at 8, the month at 5 and the
  // year at 0, giving 02.03.2026.
  std::string title = "Speiseplan " + group(*found)["name"].get<std::string>() + " – Woche ab " +
                      wireText(first).substr(8, 2) + "." + wireText(first).substr(5, 2) + "." +
                      wireText(first).substr(0, 4) + " (KW " + std::to_string(week) + ")";
  lines.insert(lines.begin(), title);
  reply->resultPayload(simplePdf(lines));
}

// Gives the router a handler for each procedure. Every handler carries its own copy of the shared
// pointer, and together they keep the backend alive.
void CalendarBackend::registerAll(const std::shared_ptr<CalendarBackend>& self,
                                  wamp::LocalRouter& router) {
  // Turns a member function into a handler, so that the methods share one signature and need no
  // lambda each.
  auto bind = [self](void (CalendarBackend::*fn)(const Call&, const Reply&)) {
    return [self, fn](const Call& call, Reply reply) { ((*self).*fn)(call, reply); };
  };
  router.registerProcedure(topic("get.caller.food.plan"), bind(&CalendarBackend::foodPlan));
  router.registerProcedure(topic("get.caller.cart"), [self](const Call& call, Reply reply) {
    reply->result(Json::array({self->cartMap(self->stateOf(call.authid))}));
  });
  router.registerProcedure(topic("add.caller.order.to.cart"), bind(&CalendarBackend::addOrder));
  router.registerProcedure(topic("add.caller.cancellation"),
                           bind(&CalendarBackend::addCancellation));
  router.registerProcedure(topic("remove.caller.cart.entry"), bind(&CalendarBackend::removeEntry));
  router.registerProcedure(topic("order.caller.cart"), bind(&CalendarBackend::orderCart));
  router.registerProcedure(topic("clear.caller.cart"), bind(&CalendarBackend::clearCart));
  router.registerProcedure(topic("get.client.food.properties.from.dish"),
                           bind(&CalendarBackend::properties));
  router.registerProcedure(topic("get.caller.meal.plan.pdf"), bind(&CalendarBackend::mealPlanPdf));
}

}  // namespace

// Loads the plan, chooses the clock and registers the procedures.
void registerCalendarProcedures(ServiceSimulator& simulator, std::function<std::int64_t()> nowMs) {
  Json foodPlan = readJson(simulator.dataDir() + "/food_plan.json");
  // A missing or wrong mealGroups stops the start here, rather than showing up later as an empty
  // calendar.
  if (!foodPlan.value("mealGroups", Json()).is_array()) {
    throw std::runtime_error("food_plan.json must hold a list of mealGroups");
  }
  const auto& router = simulator.router();
  if (!nowMs) {
    // The loop's clock: the wall clock in the program, the virtual one in tests, so that the
    // simulator and an in-process client agree on today.
    nowMs = [] { return Scheduler::current().now(); };
  }
  auto backend = std::make_shared<CalendarBackend>(router, foodPlan, std::move(nowMs));
  // The local pointer ends with this function; from then on the registered handlers own the
  // backend.
  CalendarBackend::registerAll(backend, *router);
}

}  // namespace mensalo::simulator

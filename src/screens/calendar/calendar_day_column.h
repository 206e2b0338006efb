#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "mensalo/async/future.h"
#include "src/screens/calendar/card_changes.h"
#include "src/services/pending_order_event.h"
#include "src/widgets/day_scroll_view.h"

namespace Gtk {
class ToggleButton;
}

namespace mensalo {

class CalendarService;
class DayPager;
class DishCard;
struct DishCardInput;
class LinkedDayScroll;
class MealGroupList;
struct FoodDay;
class Meal;
class MealGroup;

// Where a card's meal sits in the plan: the day (kept alive) and the positions in it. Resolved
// again at every use, since a reload or a pushed update may have changed the day since.
struct MealPlace {
  std::shared_ptr<FoodDay> day;
  std::size_t group = 0;
  std::optional<std::size_t> meal;

  MealGroup* mealGroup() const;
  Meal* resolveMeal() const;
};

// Builds the calendar's day columns and carries what they share: the pending requests, the
// stepper amounts that wait for their meal group, the screen the calls start from. What the
// cards show changes only as the calendar service announces it (DayColumn::showChanges).
class CalendarDayColumns {
 public:
  // screen: what operations and dialogs start from.
  CalendarDayColumns(CalendarService& service, Gtk::Widget& screen);
  ~CalendarDayColumns();
  CalendarDayColumns(const CalendarDayColumns&) = delete;
  CalendarDayColumns& operator=(const CalendarDayColumns&) = delete;

  // Links the columns' vertical scrolling (may be null).
  void setLinkedScroll(LinkedDayScroll* linked) { linked_ = linked; }
  // The row the columns are built for (may be null).
  void setPager(const DayPager* pager) { pager_ = pager; }
  // The size the column of a day will have on screen when it is built for the frame being made
  // (on a visible page, the linked scrolling at the top); none otherwise.
  std::optional<std::pair<int, int>> firstFrameSize(int index) const;

  // The column of foodDays[index], managed; null for an index out of range.
  Gtk::Widget* buildColumn(int index);

  const PendingOrderEvent& pendingOrderEvent() const { return pending_; }
  // A new pending state: stepper amounts waiting for a request that has ended are sent now.
  void setPendingOrderEvent(PendingOrderEvent event);

  // The amounts committed while their dish or meal group was pending, by dish key.
  std::vector<std::string> waitingAmounts() const;
  // The last order call a card started (tests wait for it).
  const Future<void>& lastOrder() const { return lastOrder_; }
  void noteOrder(Future<void> order) { lastOrder_ = std::move(order); }

  Gtk::Widget& screen() const { return screen_; }

  // The order callback of a meal: toggles without an amount, sets it with one.
  Future<void> order(const MealPlace& place, std::optional<int> amount);
  // order() for a card: safe to call after the card, or these columns, are gone.
  std::function<void(std::optional<int>)> orderAction(MealPlace place);
  // The text area: loads the food properties when missing, then shows the information.
  Future<void> showInfo(const MealPlace& place);
  void showCo2(const MealPlace& place);

  CalendarService& service;

 private:
  struct WaitingAmount {
    MealPlace place;
    int amount = 0;
    std::string mealGroupKey;
  };
  bool isPending(const std::string& dishKey, const std::string& mealGroupKey) const;
  void sendWaitingAmounts();
  bool mounted() const;

  Gtk::Widget& screen_;
  LinkedDayScroll* linked_ = nullptr;
  const DayPager* pager_ = nullptr;
  PendingOrderEvent pending_;
  std::map<std::string, WaitingAmount> waiting_;
  Future<void> lastOrder_ = Future<void>::ready();
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// One page of the calendar: the meal groups of a food day under their pinned headers, or the
// no-meal card. It scrolls vertically; the day's scroll position lives in LinkedDayScroll.
class DayColumn : public DayScrollView {
 public:
  // `scroll`: the vertical adjustment to scroll with (null: its own).
  DayColumn(CalendarDayColumns& columns, std::shared_ptr<FoodDay> day, int index,
            const Glib::RefPtr<Gtk::Adjustment>& scroll = {});
  ~DayColumn() override;

  const std::shared_ptr<FoodDay>& day() const { return day_; }
  // Shows the day's dishes, the visibility of its groups and the pending requests as they are
  // now; false (nothing changed) when the day's groups or meals were added or removed since the
  // column was built, which needs a new column.
  bool refresh();
  // Shows anew only what the changes name: the cards of their dishes, the order controls of
  // their dishes and meal groups, the groups hidden or shown. False as refresh() is.
  bool showChanges(const CardChanges& changes);

  // Whether every card is built: a column made for the frame being drawn builds the cards that
  // fill its view first and the others once it has been drawn.
  bool complete() const { return !rest_; }
  // Builds the missing cards now.
  void finishBuilding();

  // What tests look at.
  std::vector<DishCard*> cards() const;
  DishCard* card(const std::string& cardId) const;
  Gtk::ToggleButton* groupToggle(std::size_t group) const;
  bool showsNoMealCard() const { return noMeal_ != nullptr; }
  MealGroupList* groups() const { return list_; }

 protected:
  void on_parent_changed(Gtk::Widget* previous) override;

 private:
  struct Section;
  // The cards still to build: from this card of this group on.
  struct Rest {
    std::size_t group = 0;
    std::size_t card = 0;
  };
  void build();
  // Builds the cards from `from` on; with a view's size (width, height), only those that fill it,
  // telling where the rest begins.
  std::optional<Rest> buildCards(Rest from, std::optional<std::pair<int, int>> view);
  void addSection(std::size_t group);
  DishCard* makeCard(std::size_t group, std::size_t index, const DishCardInput& input);
  // Shows the groups' visibility from this group on.
  void showGroupStates(std::size_t from);
  // Shows the visibility of the groups of this key.
  void showGroupState(const std::string& visibilityKey);
  // The cards' shape: for each group, its meals and recipe groups.
  std::vector<std::pair<std::size_t, std::size_t>> shape() const;

  CalendarDayColumns& columns_;
  std::shared_ptr<FoodDay> day_;
  int index_;
  std::vector<std::pair<std::size_t, std::size_t>> builtShape_;
  std::vector<std::unique_ptr<Section>> sections_;
  MealGroupList* list_ = nullptr;
  Gtk::Widget* noMeal_ = nullptr;
  bool waitsForRow_ = false;
  std::optional<Rest> rest_;
  sigc::connection adjustmentChanged_;
  sigc::connection drawn_;
  sigc::connection restIdle_;
};

}  // namespace mensalo

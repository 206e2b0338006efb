/*
 * Sorts calendar changes into the card parts they touch. Calls add up: nothing is cleared here,
 * and a key reported twice stays one entry, so several changes can share one render.
 */
#include "src/screens/calendar/card_changes.h"

namespace mensalo {

void CardChanges::add(const CalendarChange& change) {
  using Kind = CalendarChange::Kind;
  switch (change.kind) {
    case Kind::foodDays:
    case Kind::dishes:
      orderKeys.insert(change.dishKeys.begin(), change.dishKeys.end());
      break;
    case Kind::dishProperties:
      refreshKeys.insert(change.dishKeys.begin(), change.dishKeys.end());
      break;
    case Kind::orderPending:
      orderKeys.insert(change.pendingKeys.begin(), change.pendingKeys.end());
      break;
    case Kind::mealGroupVisibility:
      visibilityKeys.insert(change.mealGroupId);
      break;
    default:
      break;
  }
}

}  // namespace mensalo

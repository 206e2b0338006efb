/*
 * Reads a cart and its entries from backend maps. Updating an entry replaces most of its fields,
 * so a key the map lacks clears the old value.
 */
#include "src/models/cart.h"

namespace mensalo {

CartEntry CartEntry::fromMap(const Json& map) {
  CartEntry entry;
  entry.updateFromMap(map);
  return entry;
}

void CartEntry::updateFromMap(const Json& map) {
  MapReader r(map);
  deliveryDate = r.wholeNumber("deliveryDate");
  // The JSON number is stored unconverted, so 2 and 2.5 keep their kinds; any other kind throws,
  // and no value clears the old amount.
  if (const Json* value = r.value("amount")) {
    if (!value->is_number()) throw MapReader::typeError("amount", "number", *value);
    amount = *value;
  } else {
    amount.reset();
  }
  if (const Json* d = r.map("dishDescription")) dishDescription = DishDescription::fromMap(*d);
  // The result is not stored, as CartEntry has no field for it.
  r.text("meal");
  r.text("mealGroup");
  dishId = r.text("dishId");
  r.boolean("equalArticlesPerWeek");
  selectedArticles = r.texts("selectedArticles");
  r.texts("oldSelectedArticles");
  isCanceled = r.boolean("isCanceled");
  isChanged = r.boolean("isChanged");
  // The nested entry is parsed in full and then dropped, so an amount in it that is not a number
  // stops this update too.
  if (const Json* old = r.map("old")) CartEntry::fromMap(*old);
}

Cart Cart::fromMap(const Json& map) {
  Cart cart;
  cart.updateFromMap(map);
  return cart;
}

void Cart::updateFromMap(const Json& map) {
  keepRecordList(entries, MapReader(map), "entries");
}

}  // namespace mensalo

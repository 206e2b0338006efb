#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "src/models/dish_description.h"
#include "src/models/map_reader.h"

namespace mensalo {

// One planned order or cancellation of one dish.
struct CartEntry {
  // Milliseconds since the epoch.
  std::optional<std::int64_t> deliveryDate;
  // Kept as sent: a whole or a floating-point number.
  std::optional<Json> amount;
  // Keeps its value when the key is missing or null.
  std::optional<DishDescription> dishDescription;
  std::optional<std::string> dishId;
  std::optional<std::vector<std::string>> selectedArticles;
  std::optional<bool> isCanceled;
  std::optional<bool> isChanged;

  static CartEntry fromMap(const Json& map);
  void updateFromMap(const Json& map);
};

struct Cart {
  std::optional<std::vector<CartEntry>> entries;

  static Cart fromMap(const Json& map);
  void updateFromMap(const Json& map);
};

}  // namespace mensalo

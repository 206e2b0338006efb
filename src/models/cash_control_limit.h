#pragma once

#include <string>

#include "src/models/map_reader.h"

namespace mensalo {

// One selectable daily limit of the registration form.
struct CashControlLimit {
  std::string label;
  double amount = 0;

  static CashControlLimit fromMap(const Json& map);
  void updateFromMap(const Json& map);
};

}  // namespace mensalo

#pragma once

#include <string>

#include "src/models/abstract_model.h"

namespace mensalo {

// One result of the school search.
class School : public AbstractModel {
 public:
  std::string name;

  static School fromMap(const Json& map);
  // Null changes nothing.
  void updateFromMap(const Json& map);
};

}  // namespace mensalo

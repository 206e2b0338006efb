#pragma once

#include <optional>
#include <string>
#include <vector>

#include "src/models/abstract_model.h"

namespace mensalo {

// A group or class a customer belongs to or may change to.
class ClientGroup : public AbstractModel {
 public:
  std::optional<std::vector<std::string>> idTree;
  std::optional<double> grade;
  std::optional<std::string> name;
  std::optional<std::string> description;
  bool doesUpgrade = true;

  static ClientGroup fromMap(const Json& map);
  // Null changes nothing.
  void updateFromMap(const Json& map);
  Json toMap() const;
};

}  // namespace mensalo

#pragma once

#include <optional>
#include <string>

#include "src/models/abstract_model.h"

namespace mensalo {

// One help entry; the help screen creates it and applies updateFromMap.
class Help : public AbstractModel {
 public:
  std::optional<std::string> title;
  std::optional<std::string> question;
  std::optional<std::string> answer;
  // The help screen shows the answer.
  bool expanded = false;

  void updateFromMap(const Json& map);
};

}  // namespace mensalo

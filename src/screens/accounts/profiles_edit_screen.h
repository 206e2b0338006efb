#pragma once

#include <string>

#include "src/screens/screen.h"

namespace mensalo {

// One stored profile, by its customer number.
class ProfilesEditScreen : public Screen {
 public:
  explicit ProfilesEditScreen(std::string username);

  const std::string username;
};

}  // namespace mensalo

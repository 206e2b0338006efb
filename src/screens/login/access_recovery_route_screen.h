#pragma once

#include <string>

#include "src/screens/screen.h"

namespace mensalo {

// The access recovery as a page of its own; returnPath is where it leaves to.
class AccessRecoveryRouteScreen : public Screen {
 public:
  explicit AccessRecoveryRouteScreen(std::string returnPath = "/");

  const std::string returnPath;
};

}  // namespace mensalo

#pragma once

#include "src/screens/screen.h"

namespace mensalo {

// The settings; loggedIn tells the signed-in area's page from the signed-out one.
class SettingsScreen : public Screen {
 public:
  explicit SettingsScreen(bool loggedIn);

  const bool loggedIn;
};

}  // namespace mensalo

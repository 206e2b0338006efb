#pragma once

#include "src/screens/screen.h"

namespace mensalo {

// The stored profiles with their sign-in states; loggedIn tells the signed-in area's page from the
// signed-out one.
class ProfilesScreen : public Screen {
 public:
  explicit ProfilesScreen(bool loggedIn);

  const bool loggedIn;
};

}  // namespace mensalo

#pragma once

#include "src/screens/screen.h"

namespace mensalo {

// The login page of both areas; openAccessRecovery opens the access recovery at once.
class LoginScreen : public Screen {
 public:
  explicit LoginScreen(bool openAccessRecovery = false);

  const bool openAccessRecovery;
};

}  // namespace mensalo

#pragma once

#include "src/screens/screen.h"

namespace mensalo {

// The registration wizard.
class RegistrationScreen : public Screen {
 public:
  RegistrationScreen();
};

}  // namespace mensalo

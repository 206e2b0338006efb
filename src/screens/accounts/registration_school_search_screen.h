#pragma once

#include "src/screens/screen.h"

namespace mensalo {

// The school search of the registration.
class RegistrationSchoolSearchScreen : public Screen {
 public:
  RegistrationSchoolSearchScreen();
};

}  // namespace mensalo

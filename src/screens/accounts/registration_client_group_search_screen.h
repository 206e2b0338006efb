#pragma once

#include <string>

#include "src/screens/screen.h"

namespace mensalo {

// The client groups of one school, for the registration.
class RegistrationClientGroupSearchScreen : public Screen {
 public:
  explicit RegistrationClientGroupSearchScreen(std::string schoolId);

  // Empty when no school was chosen.
  const std::string schoolId;
};

}  // namespace mensalo

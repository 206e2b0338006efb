#pragma once

#include <string>

#include "src/models/client_group.h"
#include "src/screens/registration/generic_search_screen.h"

namespace mensalo {

// The client groups of one school, all of them at once and then by search; a tapped group
// closes the page with it.
class RegistrationClientGroupSearchScreen : public GenericSearchScreen<ClientGroup> {
 public:
  explicit RegistrationClientGroupSearchScreen(std::string schoolId);

  // Empty when no school was chosen.
  const std::string schoolId;
};

}  // namespace mensalo

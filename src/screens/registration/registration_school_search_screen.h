#pragma once

#include "src/models/school.h"
#include "src/screens/registration/generic_search_screen.h"

namespace mensalo {

// The school search of the registration; a tapped school closes the page with it.
class RegistrationSchoolSearchScreen : public GenericSearchScreen<School> {
 public:
  RegistrationSchoolSearchScreen();
};

}  // namespace mensalo

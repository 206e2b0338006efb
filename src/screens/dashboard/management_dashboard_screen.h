#pragma once

#include "src/screens/screen.h"

namespace mensalo {

// The management dashboard of administrators.
class ManagementDashboardScreen : public Screen {
 public:
  ManagementDashboardScreen();
};

}  // namespace mensalo

#pragma once

#include "src/screens/screen.h"

namespace mensalo {

// The customer home screen.
class DashboardScreen : public Screen {
 public:
  DashboardScreen();

 protected:
  void onAttached(ServiceProvider& provider) override;
};

}  // namespace mensalo

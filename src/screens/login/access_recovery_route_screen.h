#pragma once

#include <string>

#include "src/screens/screen.h"

namespace mensalo {

// Stands at the signed-in route for forgotten credentials: it only opens the login dialog's
// access recovery and, once that is closed, goes to the return path.
class AccessRecoveryRouteScreen : public Screen {
 public:
  explicit AccessRecoveryRouteScreen(std::string returnPath = "/");

  bool dialogScheduled() const { return dialogScheduled_; }

 protected:
  void onAttached(ServiceProvider& provider) override;

 private:
  std::string returnPath_;
  bool dialogScheduled_ = false;
};

}  // namespace mensalo

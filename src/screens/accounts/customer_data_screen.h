#pragma once

#include "src/screens/screen.h"

namespace mensalo {

// The signed-in customer's data.
class CustomerDataScreen : public Screen {
 public:
  CustomerDataScreen();
};

}  // namespace mensalo

#pragma once

#include "src/screens/screen.h"

namespace mensalo {

// The cart.
class CartScreen : public Screen {
 public:
  CartScreen();
};

}  // namespace mensalo

#pragma once

#include "src/screens/screen.h"

namespace mensalo {

// The invoice list.
class InvoiceScreen : public Screen {
 public:
  InvoiceScreen();
};

}  // namespace mensalo

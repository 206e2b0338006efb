#pragma once

#include "src/screens/screen.h"

namespace mensalo {

// The week calendar with ordering.
class CalendarScreen : public Screen {
 public:
  CalendarScreen();
};

}  // namespace mensalo

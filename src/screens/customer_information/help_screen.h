#pragma once

#include "src/screens/screen.h"

namespace mensalo {

// The help questions and answers.
class HelpScreen : public Screen {
 public:
  HelpScreen();
};

}  // namespace mensalo

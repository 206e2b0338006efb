#pragma once

#include "src/screens/screen.h"

namespace mensalo {

// The list of feedback threads.
class FeedbackScreen : public Screen {
 public:
  FeedbackScreen();
};

}  // namespace mensalo

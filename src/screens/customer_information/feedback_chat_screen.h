#pragma once

#include "src/models/feedback.h"
#include "src/screens/screen.h"

namespace mensalo {

// The messages of one feedback thread.
class FeedbackChatScreen : public Screen {
 public:
  explicit FeedbackChatScreen(Feedback feedback);

  const Feedback feedback;
};

}  // namespace mensalo

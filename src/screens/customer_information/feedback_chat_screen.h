#pragma once

#include <memory>

#include "src/models/feedback.h"
#include "src/screens/screen.h"

namespace mensalo {

// The messages of one feedback thread.
class FeedbackChatScreen : public Screen {
 public:
  // The thread object the service holds (never null), so merged messages reach the chat.
  explicit FeedbackChatScreen(std::shared_ptr<Feedback> feedback);

  const std::shared_ptr<Feedback> feedback;
};

}  // namespace mensalo

#pragma once

#include <string>
#include <vector>

#include "src/models/feedback.h"

namespace mensalo {

// The feedback threads of the signed-in customer; loading them is added with the feedback
// screens.
class FeedbackService {
 public:
  static FeedbackService& instance();

  // The loaded threads, in the order they were loaded.
  std::vector<Feedback> feedbacks;

  // The first loaded thread with this key, else a new blank thread; never fails.
  Feedback getFeedback(const std::string& id) const;

 protected:
  FeedbackService() = default;
};

}  // namespace mensalo

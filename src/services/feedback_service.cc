#include "src/services/feedback_service.h"

namespace mensalo {

FeedbackService& FeedbackService::instance() {
  static auto* service = new FeedbackService();
  return *service;
}

Feedback FeedbackService::getFeedback(const std::string& id) const {
  for (const auto& feedback : feedbacks) {
    if (feedback.key == id) return feedback;
  }
  return Feedback();
}

}  // namespace mensalo

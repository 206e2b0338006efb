/*
 * Holds shared ownership of one feedback thread for as long as the page lives, under a placeholder
 * title.
 */
#include "src/screens/customer_information/feedback_chat_screen.h"

#include "src/generated/i18n/app_localizations.h"
#include "src/screens/placeholder_title.h"

namespace mensalo {

FeedbackChatScreen::FeedbackChatScreen(std::shared_ptr<Feedback> feedback)
    : Screen("screen_feedback_chat"), feedback(std::move(feedback)) {
  showPlaceholderTitle(*this, &AppLocalizations::navigation_drawer_label_feedback);
}

}  // namespace mensalo

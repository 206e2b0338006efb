/*
 * Sets up the feedback page, which so far consists of a placeholder title taken from the
 * navigation label.
 */
#include "src/screens/customer_information/feedback_screen.h"

#include "src/generated/i18n/app_localizations.h"
#include "src/screens/placeholder_title.h"

namespace mensalo {

FeedbackScreen::FeedbackScreen() : Screen("screen_feedback") {
  showPlaceholderTitle(*this, &AppLocalizations::navigation_drawer_label_feedback);
}

}  // namespace mensalo

/*
 * Remembers which news item was asked for, by id, by index or not at all, and shows a placeholder
 * title.
 */
#include "src/screens/customer_information/news_screen.h"

#include "src/generated/i18n/app_localizations.h"
#include "src/screens/placeholder_title.h"

namespace mensalo {

NewsScreen::NewsScreen(std::optional<std::string> newsId, std::optional<std::int64_t> newsIndex)
    : Screen("screen_news"), newsId(std::move(newsId)), newsIndex(newsIndex) {
  showPlaceholderTitle(*this, &AppLocalizations::navigation_drawer_label_news);
}

}  // namespace mensalo

#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/config/tenant.h"
#include "src/models/news.h"
#include "src/screens/home/dashboard_card_data.h"
#include "src/themes/card_button_theme_data.h"
#include "src/themes/text_style.h"
#include "src/widgets/image_carousel.h"

namespace Gtk {
class Label;
class Widget;
}  // namespace Gtk

namespace mensalo {

class AppLocalizations;

// Pieces the customer home's two layouts build from.
namespace home {

// What a news page of the carousel stands for.
struct NewsEntry {
  News item;
  std::size_t index = 0;
};

// One entry per item, in order: the picture text and a tap that opens the item.
std::vector<ImageCarouselEntry> carouselEntries(const std::vector<News>& list,
                                                std::function<void(const std::string&)> open);

std::string text(const std::shared_ptr<const AppLocalizations>& l10n,
                 std::string (AppLocalizations::*message)() const, const std::string& fallback);
// A label in the style (the theme's font unless the style names one); one line with an ellipsis
// or wrapped.
Gtk::Label* line(const std::string& content, const std::string& name, TextStyle style,
                 bool ellipsize);
// An icon on a filled circle.
Gtk::Widget* circleIcon(char32_t icon, double radius, int iconSize, Color circle, Color foreground);
// The order button's and news button's look: primary for the maker's own brand.
CardButtonVariant actionVariant(Tenant tenant);
// The news entry's drawer label, else the catalogue's news label.
std::string newsLabel(const std::shared_ptr<const AppLocalizations>& l10n);
// The narrow layout's route cards, in order: profiles and invoices, and with all cards the
// customer data, news, settings, help, feedback and the sign-out card.
std::vector<DashboardCardData> dashboardCards(const std::shared_ptr<const AppLocalizations>& l10n,
                                              bool allCards);

}  // namespace home
}  // namespace mensalo

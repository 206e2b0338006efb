#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "src/config/tenant_config.h"
#include "src/extensions/tz_date_time_extension.h"
#include "src/models/food_day.h"
#include "src/models/news.h"

namespace mensalo {

class User;

// The customer home's measures, routes and texts, apart from its widgets.
namespace home {

// From this width on the home shows its three columns.
inline constexpr int kWideFrom = 1100;
inline constexpr int kGap = 15;
inline constexpr int kCardMinWidth = 150;
inline constexpr int kNewsBarHeight = 50;
inline constexpr int kWideNewsTextHeight = 300;
inline constexpr int kScrollbarStrip = 16;
inline constexpr int kScrollbarRoom = 10;

// How the narrow layout is laid out at a width.
struct NarrowMetrics {
  // ⌊(w − 30) / 150⌋ and that at least 1.
  int rawColumns = 0;
  int columns = 1;
  int gridColumns = 1;
  int cardHeight = 45;
  bool compact = true;
  // Cards 3 to 8 (customer data to sign-out) are shown.
  bool allCards = false;
  int newsPerPage = 1;
  double imageHeight = 0;
  double newsSlotHeight = 0;

  bool operator==(const NarrowMetrics&) const = default;
};
NarrowMetrics narrowMetrics(double width, int newsCount);

// Where the narrow carousel's page dots go: in the lowest 20 of the title bar.
double narrowIndicatorTop(double imageHeight);

// The news side by side in a strip of the width: 1 below 800, else at least 3 and at most the
// number of items.
int newsPagesSideBySide(double width, int newsCount);

// The wide layout's column width for a content width.
double wideColumnWidth(double contentWidth, bool scrollbarShown);

// The wide news carousel for a column width.
struct WideNewsMetrics {
  int pages = 1;
  double imageHeight = 0;
  double slotHeight = 0;
  double arrowTop = 0;
  double indicatorTop = 0;
};
WideNewsMetrics wideNewsMetrics(double columnWidth, int newsCount);

// "/login/news" with the item's trimmed id and its position, when there are any.
std::string newsRoute(const News* item, std::optional<int> index);
// The route of the item at the index (held to the list), or the news page without parameters.
std::string currentNewsRoute(const std::vector<News>& list, int index);
// The index after a new list arrived: 0 for none, else at most the last.
int clampNewsIndex(int index, std::size_t count);

// The title shown for an item: its own, else the news entry's label, else the fallback.
std::string newsTitleText(const std::optional<std::string>& title, const std::string& drawerLabel,
                          const std::string& fallback);
// The short text (else the long one), trimmed, without markup tags or character references.
std::string newsContentText(const std::optional<std::string>& shortText,
                            const std::optional<std::string>& longText);
// The picture text of an item: what follows the last ";base64,", the whole text without it.
std::optional<std::string> newsImageText(const std::optional<std::string>& imageBase64);
// The key suffix of a news page: the trimmed id, else the position, else "entry".
std::string newsKeySuffix(const News& item, std::optional<std::size_t> index);

// The picture of the wide layout's food card: the tenant's own home picture when it has one,
// else its first branding picture enlarged about its top centre.
struct FoodInfoPicture {
  std::string asset;  // below "assets/"
  bool dedicated = false;
  double zoom = 1;
};
inline constexpr double kFoodInfoBrandingZoom = 1.7;
FoodInfoPicture foodInfoPicture(const BrandingAssets& branding);

// The customer's name for the welcome: given name and surname of the first vCard name that are
// not blank; none without any.
std::optional<std::string> welcomeName(const User* user);

// The order list's title of a group: its name, else its description, else empty.
std::string orderListTitle(const MealGroup& group);
// The today's-meal prefix with its separator; a catalogue text that brings its own colon keeps
// it alone.
std::string todaysMealPrefix(const std::string& prefix);

// A meal group's identifier: its meal-group id, else its record id.
std::string mealGroupIdentifier(const MealGroup& group);
std::vector<MealGroup> filterMealGroupsWithId(const std::vector<MealGroup>& groups);
// The groups whose plan can be downloaded: today's with an identifier, else those of every loaded
// day, each identifier once, in the order met.
std::vector<MealGroup> availableMealPlanGroups(const FoodDay* today,
                                               const std::vector<std::shared_ptr<FoodDay>>& days);

// One week the meal plan can be downloaded for.
struct MealPlanWeekOption {
  TZDateTime monday;
  std::string title;
  std::string caption;
};
inline constexpr int kMealPlanWeeks = 13;
// Thirteen weeks from the one that holds `today` (00:00 Berlin of each Monday).
std::vector<MealPlanWeekOption> buildMealPlanWeekOptions(const TZDateTime& today,
                                                         const std::string& languageCode);
// The ISO 8601 week number in decimal digits.
std::string weekNumberForMonday(const TZDateTime& monday, const std::string& languageCode);
// Monday and Friday of the week as the language's numeric dates, joined by " - ".
std::string weekRangeCaption(const TZDateTime& monday, const std::string& languageCode);

}  // namespace home
}  // namespace mensalo

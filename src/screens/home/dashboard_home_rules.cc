/*
 * Computes the customer home's sizes, routes and display texts from models and numbers. Widths and
 * news counts go in, column counts and heights come out, and the layouts size their widgets from
 * them. News items become routes, titles, teasers and keys, with blank or absent fields falling
 * through to the next choice. Today's food, or failing that the loaded days, yields the groups
 * whose meal plan can be downloaded, for weeks counted on Berlin calendar days. No call depends on
 * an earlier one.
 */
#include "src/screens/home/dashboard_home_rules.h"

#include <algorithm>
#include <cmath>
#include <regex>
#include <set>

#include "src/extensions/date_format.h"
#include "src/extensions/platform_locales.h"
#include "src/extensions/text.h"
#include "src/models/user.h"
#include "src/services/calendar_dates.h"
#include "src/services/public_data_service.h"

namespace mensalo::home {

int newsPagesSideBySide(double width, int newsCount) {
  if (width < 800) return 1;
  // At 800 the division gives 2 and the minimum of 3 takes over; 1280 gives 4. Fewer items than
  // that lower the result, and zero items still give 1, so callers can divide by it.
  const int bySpace = std::max(static_cast<int>(std::floor(width / 320)), 3);
  return std::max(1, std::min(newsCount, bySpace));
}

NarrowMetrics narrowMetrics(double width, int newsCount) {
  NarrowMetrics m;
  // Width 630 gives 600 / 150 = 4. Below 180 the value is 0 or less, which the next line lifts to
  // 1.
  m.rawColumns = static_cast<int>(std::floor((width - 2 * kGap) / kCardMinWidth));
  m.columns = std::max(m.rawColumns, 1);
  // From three raw columns on, one is given up for wider cards: 630 yields 3, 480 yields 2, and
  // 330 keeps its 2. The result is at least 1, which routeGrid needs for its division.
  m.gridColumns = std::min(m.rawColumns > 2 ? m.columns - 1 : m.columns, 4);
  m.cardHeight = m.rawColumns > 2 ? 55 : 45;
  m.compact = m.rawColumns < 3;
  m.allCards = m.columns > 3;
  // Without news the strip is measured as if three stood side by side.
  m.newsPerPage = newsPagesSideBySide(width, newsCount > 0 ? newsCount : 3);
  // Pictures are 16:9, so 800 with three pages gives 800 / 3 * 9 / 16 = 150.
  m.imageHeight = width / m.newsPerPage * 9 / 16;
  m.newsSlotHeight = m.imageHeight + kNewsBarHeight;
  return m;
}

double narrowIndicatorTop(double imageHeight) {
  // A picture height of 150 puts the dots at 184, 16 above the bar's lower edge.
  return imageHeight + kNewsBarHeight - 16;
}

double wideColumnWidth(double contentWidth, bool scrollbarShown) {
  const double scrollbar = scrollbarShown ? kScrollbarRoom : 0;
  // With the scrollbar, 1270 gives (1270 - 10 - 60) / 3 = 400. Too small a width gives 0, not a
  // negative size.
  return std::max((contentWidth - scrollbar - 4 * kGap) / 3, 0.0);
}

WideNewsMetrics wideNewsMetrics(double columnWidth, int newsCount) {
  WideNewsMetrics m;
  m.pages = newsPagesSideBySide(columnWidth, std::max(newsCount, 1));
  // A column of 400 holds one page: picture 225, slot 525, arrows at 96.5 and dots at 205.
  m.imageHeight = std::max(columnWidth / m.pages * 9 / 16, 0.0);
  m.slotHeight = kWideNewsTextHeight + m.imageHeight;
  m.arrowTop = std::max(m.imageHeight / 2 - 16, 0.0);
  m.indicatorTop = std::max(m.imageHeight - 20, 0.0);
  return m;
}

std::string newsRoute(const News* item, std::optional<int> index) {
  std::vector<std::string> parameters;
  if (item != nullptr && item->id && !isBlank(*item->id)) {
    parameters.push_back("newsId=" + PublicDataService::percentEncode(trimmed(*item->id)));
  }
  if (index && *index >= 0) parameters.push_back("newsIndex=" + std::to_string(*index));
  std::string route = "/login/news";
  // Id 7 at position 2 gives /login/news?newsId=7&newsIndex=2; without an id, newsIndex comes
  // first and takes the question mark.
  for (std::size_t i = 0; i < parameters.size(); ++i)
    route += (i == 0 ? "?" : "&") + parameters[i];
  return route;
}

std::string currentNewsRoute(const std::vector<News>& list, int index) {
  if (list.empty()) return "/login/news";
  const int at = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  return newsRoute(&list[static_cast<std::size_t>(at)], at);
}

int clampNewsIndex(int index, std::size_t count) {
  if (count == 0) return 0;
  return std::min(index, static_cast<int>(count) - 1);
}

std::string newsTitleText(const std::optional<std::string>& title, const std::string& drawerLabel,
                          const std::string& fallback) {
  if (title && !isBlank(*title)) return trimmed(*title);
  if (!drawerLabel.empty()) return drawerLabel;
  return fallback;
}

std::string newsContentText(const std::optional<std::string>& shortText,
                            const std::optional<std::string>& longText) {
  std::string text = shortText && !isBlank(*shortText) ? *shortText : longText.value_or("");
  text = trimmed(text);
  if (text.empty()) return text;
  // Tags and character references go away undecoded: the home shows a plain teaser.
  static const std::regex markup("<[^>]*>|&[^;]{1,5};");
  return std::regex_replace(text, markup, "");
}

std::optional<std::string> newsImageText(const std::optional<std::string>& imageBase64) {
  if (!imageBase64) return std::nullopt;
  static const std::string marker = ";base64,";
  // For example, data:image/png;base64,AAAA gives AAAA.
  const std::size_t at = imageBase64->rfind(marker);
  if (at == std::string::npos) return *imageBase64;
  return imageBase64->substr(at + marker.size());
}

std::string newsKeySuffix(const News& item, std::optional<std::size_t> index) {
  if (item.id && !isBlank(*item.id)) return trimmed(*item.id);
  if (index) return std::to_string(*index);
  return "entry";
}

FoodInfoPicture foodInfoPicture(const BrandingAssets& branding) {
  if (branding.dashboardFoodInfoImage) {
    return {"assets/" + *branding.dashboardFoodInfoImage, true, 1};
  }
  // The picture the tenant greets with at the login, its upper part brought close.
  return {branding.loginBackground ? "assets/" + *branding.loginBackground
                                   : std::string("assets/images/header/no_news.jpg"),
          false, kFoodInfoBrandingZoom};
}

std::optional<std::string> welcomeName(const User* user) {
  if (user == nullptr || !user->client || !user->client->vCard) return std::nullopt;
  const auto& names = user->client->vCard->names;
  if (names.empty()) return std::nullopt;
  std::string name;
  for (const auto& part : {names.front().givenName, names.front().surname}) {
    // Either part may be missing; the space is added only between two parts, so a lone surname has
    // none in front.
    if (!part || isBlank(*part)) continue;
    if (!name.empty()) name += ' ';
    name += *part;
  }
  if (name.empty()) return std::nullopt;
  return name;
}

std::string orderListTitle(const MealGroup& group) {
  if (group.name && !group.name->empty()) return *group.name;
  return group.description.value_or("");
}

std::string todaysMealPrefix(const std::string& prefix) {
  const std::string shown = trimmed(prefix);
  if (shown.empty()) return "";
  if (shown.back() == ':') return shown + " ";
  return shown + ": ";
}

std::string mealGroupIdentifier(const MealGroup& group) {
  if (group.mealGroupId && !group.mealGroupId->empty()) return *group.mealGroupId;
  return group.id.value_or("");
}

std::vector<MealGroup> filterMealGroupsWithId(const std::vector<MealGroup>& groups) {
  std::vector<MealGroup> withId;
  for (const MealGroup& group : groups) {
    if (!mealGroupIdentifier(group).empty()) withId.push_back(group);
  }
  return withId;
}

std::vector<MealGroup> availableMealPlanGroups(const FoodDay* today,
                                               const std::vector<std::shared_ptr<FoodDay>>& days) {
  if (today != nullptr && today->mealsGroups) {
    auto offered = filterMealGroupsWithId(*today->mealsGroups);
    if (!offered.empty()) return offered;
  }
  std::vector<MealGroup> offered;
  std::set<std::string> seen;
  for (const auto& day : days) {
    if (!day || !day->mealsGroups) continue;
    for (const MealGroup& group : *day->mealsGroups) {
      const std::string id = mealGroupIdentifier(group);
      // insert reports false for an identifier already met, so the first group with it wins and
      // later days add no duplicate.
      if (id.empty() || !seen.insert(id).second) continue;
      offered.push_back(group);
    }
  }
  return offered;
}

std::string weekNumberForMonday(const TZDateTime& monday, const std::string& languageCode) {
  (void)languageCode;  // ASCII digits in every language
  return std::to_string(CalendarDates::isoWeekNumber(monday));
}

std::string weekRangeCaption(const TZDateTime& monday, const std::string& languageCode) {
  const std::string language = canonicalLanguageCode(languageCode);
  const date::year_month_day first = CalendarDates::berlinDate(monday);
  // Four days after Monday, counted on the calendar date rather than in hours, so a clock change
  // cannot shift it.
  const date::year_month_day friday{date::sys_days(first) + date::days(4)};
  return formatDaySkeleton(first, "yMd", language) + " - " +
         formatDaySkeleton(friday, "yMd", language);
}

std::vector<MealPlanWeekOption> buildMealPlanWeekOptions(const TZDateTime& today,
                                                         const std::string& languageCode) {
  const std::string language = canonicalLanguageCode(languageCode);
  // The time of day is dropped before stepping back to Monday, so the options start from a
  // midnight.
  const TZDateTime first =
      CalendarDates::monday(CalendarDates::startOfBerlinDay(CalendarDates::berlinDate(today)));
  std::vector<MealPlanWeekOption> options;
  for (int i = 0; i < kMealPlanWeeks; ++i) {
    // Counted in calendar days: every option stays on a Monday at midnight across a clock change.
    MealPlanWeekOption option;
    // i runs from 0 to 12, so the last option lies 84 days after the first.
    option.monday = CalendarDates::addDays(first, 7 * i);
    option.title = "KW " + weekNumberForMonday(option.monday, language);
    option.caption = weekRangeCaption(option.monday, language);
    options.push_back(std::move(option));
  }
  return options;
}

}  // namespace mensalo::home

#pragma once

#include <glibmm/refptr.h>
#include <sigc++/connection.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mensalo/async/broadcast.h"
#include "mensalo/async/future.h"
#include "src/extensions/tz_date_time_extension.h"
#include "src/models/food_day.h"
#include "src/models/news.h"
#include "src/screens/home/dashboard_card_data.h"
#include "src/screens/home/dashboard_home_rules.h"
#include "src/screens/home/dashboard_screen_state.h"
#include "src/screens/screen.h"

namespace Gtk {
class Adjustment;
class Box;
class ScrolledWindow;
}  // namespace Gtk

namespace mensalo {

class AuthenticationService;
class CalendarService;
class FeedbackService;
class ImageCarousel;
class NewsService;
class User;
class WidgetFrameWaiter;

// The customer home screen: today's orders, the news, the unread feedback, the way into the meal
// calendar, the meal-plan download and the other areas of the account. It makes no remote call
// of its own: it asks the calendar and news services to load and redraws from their streams.
// The widget is its own state object: it holds a DashboardScreenState, and the hooks, reload
// and the carousel's page callback are its members.
class DashboardScreen : public Screen {
 public:
  static constexpr int kMaxScrollbarRetries = 10;
  static constexpr std::int64_t kNarrowNewsIntervalMs = 2000;
  static constexpr std::int64_t kWideNewsIntervalMs = 6000;

  DashboardScreen();
  ~DashboardScreen() override;

  const DashboardScreenState& state() const { return state_; }
  // Loads the current week and the news again and asks for the account notices.
  void reload(bool clearCache = true);
  void onNewsCarouselPageChanged(int index);
  std::string currentNewsRoute() const;

  // The meal groups whose plan can be downloaded now.
  std::vector<MealGroup> availableMealPlanGroups() const;
  // The meal-plan tiles' tap: the choice of group and week, or why there is none.
  Future<void> onMealPlanDownloadTap();
  Future<void> promptMealPlanDownload(std::vector<MealGroup> groups);
  // Downloads and saves the plan; the home screen, not the closed dialog, sees it through.
  Future<void> downloadMealPlanPdf(MealGroup group, TZDateTime monday);

  // The layout built last: the three columns (true) or the single column.
  bool wide() const { return builtWide_; }
  const home::NarrowMetrics& narrowMetrics() const { return narrow_; }
  double wideColumnWidth() const;
  // How often the account notices were asked for (each check of a reload counts once).
  int noticeChecks() const { return noticeChecks_; }

 protected:
  void onAttached(ServiceProvider& provider) override;

 private:
  // What the layouts refill when the state changes, without building anew.
  using Refresher = std::function<void()>;

  void onNews(const std::vector<News>& list);
  void onFoodDays();
  // Redraws the parts that show the state, once per turn of the loop.
  void redraw();
  void refreshNow();
  void onAllocated(int width);
  void rebuild();
  void scheduleRebuild();
  // Runs the work on the next turn of the loop, once however often it is asked for meanwhile.
  void postOnce(bool& posted, void (DashboardScreen::*work)());
  void buildNarrow(double width);
  void buildWide();
  void runNoticeChecks();
  Future<void> askForClientGroup();

  // Shared tiles (both layouts).
  Gtk::Widget* orderButton();
  Gtk::Widget* feedbackInformation(bool onSurface);
  Gtk::Widget* orderList(bool plainTiles);
  Gtk::Widget* orderListSubtitle(const MealGroup& group);
  Gtk::Widget* mealPlanTileNarrow();
  Gtk::Widget* mealPlanTileWide();
  Gtk::Widget* gridCard(const DashboardCardData& data, bool compact, int height);
  Gtk::Widget* routeGrid(const home::NarrowMetrics& metrics);
  ImageCarousel* newsCarousel(bool wideLayout, double imageHeight);
  Gtk::Widget* narrowNewsPage(Gtk::Widget* image, std::optional<std::size_t> index,
                              const News* item, double imageHeight);
  Gtk::Widget* wideNewsPage(Gtk::Widget* image, const News* item, double imageHeight);
  std::string newsTitleOf(const News& item) const;
  std::string newsLanguage() const;
  void push(const std::string& route);
  Future<void> signOut();
  // A slot box that a refresher fills anew.
  Gtk::Box* refillable(const std::string& name, std::function<Gtk::Widget*()> content);

  // Wide layout.
  Gtk::Widget* welcomeLine();
  Gtk::Widget* foodInfoColumn();
  Gtk::Widget* ordersColumn();
  Gtk::Widget* newsColumn();
  Gtk::Widget* foodInfoImage();
  void scheduleDesktopScrollbarRefresh();
  void refreshDesktopScrollbarFromController();
  void updateDesktopScrollbar();
  void updateWideMeasures();

  DashboardScreenState state_;
  std::vector<Refresher> refreshers_;
  bool refreshPosted_ = false;
  bool rebuildPosted_ = false;
  bool built_ = false;
  bool builtWide_ = false;
  int width_ = 0;
  home::NarrowMetrics narrow_;
  int builtNewsCount_ = -1;
  ImageCarousel* carousel_ = nullptr;
  Gtk::Widget* newsSlot_ = nullptr;
  Gtk::Box* layout_ = nullptr;
  Gtk::Box* columns_ = nullptr;
  Gtk::ScrolledWindow* wideScroll_ = nullptr;
  Gtk::Box* scrollbarStrip_ = nullptr;
  Gtk::Box* welcome_ = nullptr;
  std::unique_ptr<WidgetFrameWaiter> frames_;
  // The notice checks of a reload wait until the home is the page on screen.
  bool noticesPending_ = false;
  int noticeChecks_ = 0;
  // The customer whose client group was changed from here: not asked again by this screen.
  std::optional<std::string> clientGroupChangedFor_;
  Subscription unreadCountSubscription_;
  sigc::connection allocateWatch_;
  sigc::connection mapWatch_;
  sigc::connection dependency_;
  sigc::connection themeChanged_;
  sigc::connection adjustmentChanged_;
};

}  // namespace mensalo

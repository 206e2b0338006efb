#pragma once

#include <sigc++/connection.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "mensalo/async/broadcast.h"
#include "src/screens/management_dashboard/management_dashboard_screen_state.h"
#include "src/screens/screen.h"
#include "src/services/management_dashboard_service.h"

namespace mensalo {

class AuthenticationService;
class ManagementDashboardDailySection;
class ManagementDashboardFilterCard;
class ManagementDashboardStatusBlock;
class ManagementDashboardSummary;
class ManagementDashboardTrendSection;
class User;
struct ManagementDashboardUpdate;

// The administrator's home page: the management figures of one period for all cost centres or
// one of them, with filters, quick periods, status, summary cards, trend charts and daily rows.
// Each filter change starts a new reporting request; whatever an older one still delivers is
// dropped by its load generation.
class ManagementDashboardScreen : public Screen {
 public:
  static constexpr int kMaxWidth = 1440;
  static constexpr int kSectionGap = 15;
  // The period picker's bounds.
  static constexpr date::year_month_day kFirstDate{date::year{2020}, date::month{1}, date::day{1}};
  static constexpr date::year_month_day kLastDate{date::year{2035}, date::month{1}, date::day{1}};

  ManagementDashboardScreen();
  ~ManagementDashboardScreen() override;

  const ManagementDashboardScreenState& state() const { return state_; }
  ManagementDashboardService* service() const { return service_.get(); }

  // Starts a reporting request for the current filters; an initial one lets the backend choose
  // the period.
  void load(bool initial = false, bool refresh = false);
  void selectQuickPeriod(QuickPeriod period);
  // Loads the period unless it is already shown or on its way.
  void updateDateRange(const DateRange& range);
  // Opens the period picker.
  void selectDateRange();
  void selectCostCenter(const std::string& id);
  void setIgnoreWeekends(bool ignoreWeekends);
  void selectChartMetric(ChartMetric metric);

  void showRefreshChoice();
  void showStatusDetails();
  void closeRefreshDialog();
  void closeStatusDialog();
  bool refreshDialogOpen() const;
  bool statusDialogOpen() const;

  std::string periodLabel() const;

  ManagementDashboardFilterCard* filterCard() const { return filter_; }
  ManagementDashboardStatusBlock* statusBlock() const { return status_; }
  ManagementDashboardTrendSection* trendSection() const { return trend_; }
  ManagementDashboardDailySection* dailySection() const { return daily_; }
  ManagementDashboardSummary* summary() const { return summary_; }

 protected:
  void onAttached(ServiceProvider& provider) override;

 private:
  struct DialogRoute {
    Gtk::Widget* dialog = nullptr;
    std::weak_ptr<bool> alive;
  };

  void buildPage();
  void onAuthenticatedUser(const std::shared_ptr<User>& user);
  void applyUpdate(std::int64_t generation, const ManagementDashboardUpdate& update);
  void applyError(std::int64_t generation, std::exception_ptr error);
  // Brings the parts up to the state; the figure sections only when asked or their input moved.
  void render(bool figures = true);
  void renderFigures();
  static void closeRoute(DialogRoute& route);

  ManagementDashboardScreenState state_;
  AuthenticationService* authenticationService_ = nullptr;
  std::unique_ptr<ManagementDashboardService> service_;
  Subscription authSubscription_;
  Subscription watchSubscription_;
  std::shared_ptr<User> lastUser_;
  // The connection the figures were loaded over: a new one reloads.
  ManagementDashboardService::Connection lastConnection_;
  std::optional<std::string> lastRole_;
  DialogRoute statusDialogRoute_;
  DialogRoute refreshDialogRoute_;

  Gtk::Box* figures_ = nullptr;
  ManagementDashboardFilterCard* filter_ = nullptr;
  ManagementDashboardStatusBlock* status_ = nullptr;
  ManagementDashboardSummary* summary_ = nullptr;
  ManagementDashboardTrendSection* trend_ = nullptr;
  ManagementDashboardDailySection* daily_ = nullptr;
  // What the summary and the daily rows were built from.
  std::uint64_t summarySerial_ = 0;
  std::string summaryLabel_;
  std::uint64_t dailySerial_ = 0;
  bool dailyWeekends_ = false;
  sigc::connection themeChanged_;
};

}  // namespace mensalo

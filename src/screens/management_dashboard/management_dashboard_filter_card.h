#pragma once

#include <functional>
#include <string>
#include <vector>

#include "src/screens/management_dashboard/management_dashboard_parts.h"
#include "src/screens/management_dashboard/management_dashboard_screen_state.h"

namespace Gtk {
class Button;
class CheckButton;
class ComboBoxText;
class Label;
}  // namespace Gtk

namespace mensalo {

class AppLocalizations;
class DashboardTabBar;
class ResponsiveRow;

// The first of the candidates that fits into the width in one line with the label's font, else
// the last one.
std::string fittingLabel(Gtk::Widget& label, const std::vector<std::string>& candidates, int width);

// The dashboard's filters: cost centre, period button, quick periods and the weekend switch.
// Updating it from the state tells no handler.
class ManagementDashboardFilterCard : public DashboardCard {
 public:
  static constexpr int kSideBySideFrom = 520;
  static constexpr int kRowHeight = 48;
  static constexpr int kPadding = 16;
  static constexpr int kQuickPeriodThreshold = 600;

  struct Handlers {
    std::function<void(const std::string& costCenterId)> costCenter;
    std::function<void()> period;
    std::function<void(int tab)> quickPeriod;
    std::function<void(bool ignoreWeekends)> weekends;
  };

  explicit ManagementDashboardFilterCard(Handlers handlers);

  void update(const ManagementDashboardScreenState& state, const AppLocalizations& texts);

  Gtk::ComboBoxText& costCenterList() { return *costCenters_; }
  Gtk::Button& periodButton() { return *period_; }
  Gtk::Label& periodText() { return *periodLabel_; }
  DashboardTabBar& quickPeriods() { return *quickPeriods_; }
  Gtk::CheckButton& weekendSwitch() { return *weekends_; }
  // The list stands above the button (the card is narrower than 520 px).
  bool stacked() const;

 private:
  void fitPeriodText();
  void restyle();

  Handlers handlers_;
  bool updating_ = false;
  bool fitPending_ = false;
  std::vector<std::string> periodCandidates_;
  std::vector<ManagementCostCenter> shownCenters_;
  std::string shownAllText_;
  ResponsiveRow* firstRow_ = nullptr;
  Gtk::Widget* listBox_ = nullptr;
  Gtk::ComboBoxText* costCenters_ = nullptr;
  Gtk::Button* period_ = nullptr;
  Gtk::Label* periodLabel_ = nullptr;
  DashboardTabBar* quickPeriods_ = nullptr;
  Gtk::CheckButton* weekends_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace mensalo

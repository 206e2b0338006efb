#pragma once

#include <memory>

#include "src/screens/management_dashboard/management_dashboard_screen_state.h"
#include "src/screens/management_dashboard/management_dashboard_status.h"
#include "src/widgets/default_dialog.h"

namespace mensalo {

class AppLocalizations;
struct Theme;

// The details list: the data basis, progress, partial figures, skipped cost centres, the
// failure list, revenue and cost notes, and the time of calculation; from the state when built.
Gtk::Box* buildStatusDetails(const ManagementDashboardScreenState& state,
                             const AppLocalizations& texts, const Theme& theme);

// "Data quality and calculation": the details list under a title with a close button.
class ManagementDashboardDetailsDialog : public DefaultDialog {
 public:
  static constexpr double kWidth = 560;

  ManagementDashboardDetailsDialog(const ManagementDashboardScreenState& state,
                                   const AppLocalizations& texts, const Theme& theme);
  ~ManagementDashboardDetailsDialog() override;

  // Expires with the dialog.
  std::weak_ptr<bool> token() const { return token_; }
  // Follows the screen's state while open, so that the details never tell of other figures than
  // the page beside them; a list that reads the same is kept (with its expanded rows).
  void update(const ManagementDashboardScreenState& state, const AppLocalizations& texts,
              const Theme& theme);

 private:
  struct Shown {
    std::vector<StatusDetail> details;
    std::vector<ManagementDashboardFailure> failures;
    std::vector<ManagementCostCenter> costCenters;
    bool operator==(const Shown&) const = default;
  };
  static Shown shownOf(const ManagementDashboardScreenState& state, const AppLocalizations& texts);

  Shown shown_;
  Gtk::Box* holder_ = nullptr;
  std::shared_ptr<bool> token_ = std::make_shared<bool>(true);
};

}  // namespace mensalo

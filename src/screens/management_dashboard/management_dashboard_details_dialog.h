#pragma once

#include <memory>

#include "src/screens/management_dashboard/management_dashboard_screen_state.h"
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

 private:
  std::shared_ptr<bool> token_ = std::make_shared<bool>(true);
};

}  // namespace mensalo

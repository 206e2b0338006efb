#pragma once

#include <string>
#include <vector>

#include "src/screens/management_dashboard/management_dashboard_screen_state.h"

namespace mensalo {

class AppLocalizations;
struct TZDateTime;

// The dashboard's rules for its status block and details, from its state.

// Something about the figures deserves a look: an error, partial or failed figures, no
// revenue, or portions without prices or recipe data.
bool needsAttention(const ManagementDashboardScreenState& state);
// A calculation with work still pending is being followed.
bool isCalculating(const ManagementDashboardScreenState& state);
// The status line: the error, partial data, the data basis or the time of calculation.
std::string statusText(const ManagementDashboardScreenState& state, const AppLocalizations& texts);
// Refreshing is offered unless a load runs or a calculation is followed without an error.
bool refreshEnabled(const ManagementDashboardScreenState& state);

// What stands below the status line.
enum class StatusProgress { none, calculation, indeterminate };
StatusProgress statusProgress(const ManagementDashboardScreenState& state);
// The determinate bar under the progress text: not once the request has failed.
bool showsProgressBar(const ManagementDashboardScreenState& state);

// "12 von 40 Berechnungen abgeschlossen · 1 fehlgeschlagen".
std::string progressText(const ManagementDashboardProgress& progress,
                         const AppLocalizations& texts);
// A time of calculation or retry: the short date, a space and hours and minutes.
std::string dateTimeText(const TZDateTime& time, const std::string& languageCode);
// A cost centre by its label, or by its id when the list does not hold it.
std::string costCenterName(const std::vector<ManagementCostCenter>& centers, const std::string& id);

// One entry of the details dialog; the failure list stands where failureList is set.
struct StatusDetail {
  std::string key;
  std::string text;
  bool warning = false;
  bool failureList = false;
  bool operator==(const StatusDetail&) const = default;
};
std::vector<StatusDetail> statusDetails(const ManagementDashboardScreenState& state,
                                        const AppLocalizations& texts);

}  // namespace mensalo

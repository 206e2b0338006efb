#pragma once

#include <gtkmm/box.h>

#include <string>
#include <vector>

#include "src/models/management_dashboard_data.h"

namespace Gtk {
class Revealer;
}

namespace mensalo {

class AppLocalizations;
struct Theme;

// The failed calculations of one reason and stage, by cost centre, each in the order of its
// first record.
struct FailureGroup {
  std::string reason;
  std::string stage;
  std::vector<std::pair<std::string, std::vector<ManagementDashboardFailure>>> costCenters;
};
std::vector<FailureGroup> groupFailures(const std::vector<ManagementDashboardFailure>& failures);

// A cost centre's row title: its name, " · " and its months (their count from three on).
std::string costCenterFailureTitle(const std::string& name,
                                   const std::vector<ManagementDashboardFailure>& records,
                                   const AppLocalizations& texts);

// One cost centre of a group: its title, expanded on activation to its failed months with error
// number, attempts and the next retry.
class CostCenterFailureRow : public Gtk::Box {
 public:
  CostCenterFailureRow(const std::string& key, const std::string& name,
                       const std::vector<ManagementDashboardFailure>& records,
                       const AppLocalizations& texts, const Theme& theme);

  bool expanded() const;
  void setExpanded(bool expanded);

 private:
  Gtk::Revealer* details_ = nullptr;
  Gtk::Widget* arrow_ = nullptr;
};

// The failure list of the details dialog, grouped by reason and stage.
class ManagementDashboardFailures : public Gtk::Box {
 public:
  ManagementDashboardFailures(const std::vector<ManagementDashboardFailure>& failures,
                              const std::vector<ManagementCostCenter>& costCenters,
                              const AppLocalizations& texts, const Theme& theme);
};

}  // namespace mensalo

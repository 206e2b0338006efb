/*
 * Chooses between two home pages by the role's kind and swaps the page only when that kind
 * changes.
 */
#include "src/screens/home/dashboard_entry_point_screen.h"

#include "src/screens/home/dashboard_screen.h"
#include "src/screens/management_dashboard/management_dashboard_screen.h"
#include "src/widgets/discard_widget.h"

namespace mensalo {

// kind_ is computed from role_, so role_ must stay declared before it.
DashboardEntryPointScreen::DashboardEntryPointScreen(std::optional<std::string> role)
    : Screen("screen_dashboard_entry_point"),
      role_(std::move(role)),
      kind_(DashboardEntryPoint::fromRole(role_)) {
  build();
}

void DashboardEntryPointScreen::setRole(std::optional<std::string> role) {
  role_ = std::move(role);
  const DashboardEntryPoint::Value kind = DashboardEntryPoint::fromRole(role_);
  if (kind == kind_ && shown_ != nullptr) return;
  kind_ = kind;
  build();
}

void DashboardEntryPointScreen::build() {
  // The old page goes before its successor is packed, so the two do not share the space.
  if (shown_ != nullptr) discardChild(*this, *shown_);
  if (kind_ == DashboardEntryPoint::management) {
    shown_ = Gtk::manage(new ManagementDashboardScreen());
  } else {
    shown_ = Gtk::manage(new DashboardScreen());
  }
  pack_start(*shown_, true, true);
  shown_->show();
}

}  // namespace mensalo

#pragma once

#include <gtkmm/box.h>

#include <functional>

#include "src/screens/management_dashboard/management_dashboard_screen_state.h"

namespace Gtk {
class Button;
class Label;
class ProgressBar;
}  // namespace Gtk

namespace mensalo {

class AppLocalizations;

namespace ui {
class IconGlyph;
}

// The status line with its details and refresh buttons, and below it the progress of a running
// calculation or of a load.
class ManagementDashboardStatusBlock : public Gtk::Box {
 public:
  ManagementDashboardStatusBlock(std::function<void()> onDetails, std::function<void()> onRefresh);
  ~ManagementDashboardStatusBlock() override;

  void update(const ManagementDashboardScreenState& state, const AppLocalizations& texts);

  Gtk::Label& statusLabel() { return *status_; }
  Gtk::Button& detailsButton() { return *details_; }
  Gtk::Button& refreshButton() { return *refresh_; }
  // The information icon: filled while the figures need attention.
  ui::IconGlyph& detailsIcon() { return *detailsIcon_; }

 private:
  class ProgressArea;

  void setPulsing(bool pulsing);

  Gtk::Label* status_ = nullptr;
  Gtk::Button* details_ = nullptr;
  ui::IconGlyph* detailsIcon_ = nullptr;
  Gtk::Button* refresh_ = nullptr;
  Gtk::Label* progressText_ = nullptr;
  Gtk::ProgressBar* progressBar_ = nullptr;
  ProgressArea* progressArea_ = nullptr;
  // The refresh button had the keyboard when it was switched off.
  bool refocusRefresh_ = false;
  guint tick_ = 0;
  gint64 lastPulse_ = 0;
};

}  // namespace mensalo

#pragma once

#include <sigc++/connection.h>

#include "src/screens/screen.h"

namespace mensalo {

class AppScaffold;
class AppDrawer;

// The frame around the signed-out pages: an app bar with the way back to the login screen and the
// tenant's logo, and the signed-out drawer (a side panel on wide windows, an end drawer on narrow
// ones).
class LogoutShellScreen : public Screen {
 public:
  explicit LogoutShellScreen(Gtk::Widget& navigator);
  ~LogoutShellScreen() override;

  AppScaffold& scaffold() { return *scaffold_; }
  bool wide() const { return wide_; }
  // The drawer shown now (side panel or end drawer).
  AppDrawer* drawer() const { return drawer_; }

 protected:
  void onAttached(ServiceProvider& provider) override;

 private:
  void build(bool wide);
  void goBack();

  Gtk::Widget& navigator_;
  AppScaffold* scaffold_ = nullptr;
  AppDrawer* drawer_ = nullptr;
  bool wide_ = false;
  bool built_ = false;
  sigc::connection widthConnection_;
  sigc::connection themeConnection_;
};

}  // namespace mensalo

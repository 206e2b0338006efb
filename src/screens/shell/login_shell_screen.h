#pragma once

#include <sigc++/connection.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mensalo/async/broadcast.h"
#include "mensalo/async/future.h"
#include "mensalo/async/scheduler.h"
#include "mensalo/router/router.h"
#include "src/config/navigation.h"
#include "src/screens/screen.h"

namespace mensalo {

class AppScaffold;
class AppDrawer;
class LoadingOverlay;
class User;

// The frame around the signed-in pages: an app bar with the way back, the account switcher and the
// drawer button, the signed-in drawer (side panel when wide), the tab bar for customers on narrow
// windows, the cart button for customers on wide ones, and a blocking overlay while it switches to
// another stored profile.
class LoginShellScreen : public Screen, public ShellFrame {
 public:
  LoginShellScreen(Gtk::Widget& navigator, const LocationState& state);
  ~LoginShellScreen() override;

  // The signed-in drawer's entries: all for customers, those without client context for
  // administrators.
  static std::vector<Navigation> drawerDestinationsForRole(const std::optional<std::string>& role);

  // The name the account switcher shows for the signed-in user (empty when nobody is).
  static std::string accountName(const std::shared_ptr<User>& currentUser);
  // Whether the profile is the current one and signed in.
  static bool isCurrentLoggedInUser(const std::shared_ptr<User>& currentUser,
                                    const std::shared_ptr<User>& user);
  // Whether choosing the profile changes anything: another profile, or the current one while it
  // is not signed in.
  static bool shouldSwitchToUser(const std::shared_ptr<User>& currentUser,
                                 const std::shared_ptr<User>& user);

  void locationChanged(const LocationState& state) override;
  // Highlights the tab of the location, or none.
  void updateSelectedRoute(const LocationState& state);

  // Offers the stored profiles; with none, opens the profiles page.
  Future<void> showProfileSwitcher(Gtk::Widget& context, std::shared_ptr<User> currentUser,
                                   std::vector<std::shared_ptr<User>> profiles);
  // Makes the profile the current one: silently with its remembered key, else through the login
  // dialog.
  Future<void> switchToUser(Gtk::Widget& context, std::shared_ptr<User> currentUser,
                            std::shared_ptr<User> user);
  void openProfiles(Gtk::Widget& context);

  int selectedTabIndex() const { return selectedTabIndex_; }
  bool isTabRouteSelected() const { return isTabRouteSelected_; }
  bool isSwitchingUser() const { return isSwitchingUser_; }
  const std::shared_ptr<User>& switchingUser() const { return switchingUser_; }
  bool wide() const { return wide_; }
  AppScaffold& scaffold() { return *scaffold_; }
  AppDrawer* drawer() const { return drawer_; }
  LoadingOverlay* overlay() const { return overlay_; }

 protected:
  void onAttached(ServiceProvider& provider) override;

 private:
  void build(bool wide);
  Gtk::Widget* buildAppBar(bool wide);
  Gtk::Widget* buildTabBar();
  void rebuildAccountSwitcher();
  void refreshTabBar();
  void setSwitching(std::shared_ptr<User> user);
  bool administrator() const;
  void refreshOverlay();
  void goBack();
  void tapTab(std::size_t index);
  std::vector<std::shared_ptr<User>> offeredProfiles() const;
  std::shared_ptr<User> currentUser() const;
  std::string currentPattern() const;
  bool onScreen() const;

  Gtk::Widget& navigator_;
  LocationState state_;
  int selectedTabIndex_ = 0;
  bool isSwitchingUser_ = false;
  std::shared_ptr<User> switchingUser_;
  bool isTabRouteSelected_ = true;
  bool wide_ = false;
  bool built_ = false;

  AppScaffold* scaffold_ = nullptr;
  AppDrawer* drawer_ = nullptr;
  LoadingOverlay* overlay_ = nullptr;
  Gtk::Box* accountSwitcherHolder_ = nullptr;
  Gtk::Widget* tabBar_ = nullptr;

  bool builtForAdministrator_ = false;
  bool builtForHome_ = false;
  std::vector<Gtk::Widget*> tabs_;
  Timer switchTimer_;
  Subscription routeSubscription_;
  Subscription authenticatedSubscription_;
  Subscription statusSubscription_;
  sigc::connection widthConnection_;
  sigc::connection themeConnection_;
};

}  // namespace mensalo

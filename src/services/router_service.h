#pragma once

#include <sigc++/signal.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mensalo/async/broadcast.h"
#include "mensalo/async/future.h"
#include "mensalo/router/router.h"
#include "src/config/navigation.h"
#include "src/models/authentication_status.h"

namespace Gtk {
class Widget;
}

namespace mensalo {

class AuthenticationService;
class FeedbackService;
class User;

// The owner of navigation: the route table, the two frames, the redirect that keeps every user in
// the area that fits their sign-in state and role, and the drawer's entry handling.
class RouterService {
 public:
  static RouterService& instance();

  // Navigator labels of the root and of the two frames.
  static constexpr const char* kRootNavigatorKey = "root";
  static constexpr const char* kLoginShellNavigatorKey = "login-shell";
  static constexpr const char* kLogoutShellNavigatorKey = "logout-shell";

  // The user whose status the router follows, and what it last saw of them.
  std::shared_ptr<User> lastUser;
  std::optional<std::string> lastUsername;
  std::optional<std::string> lastRole;
  std::optional<AuthenticationStatus> lastAuthenticationStatus;
  // The path of the last location the redirect evaluated.
  std::optional<std::string> currentPath;

  // The services the router follows; the process-wide ones unless the root hands others.
  void setServices(AuthenticationService* authenticationService, FeedbackService* feedbackService);
  AuthenticationService& authenticationService() const;
  FeedbackService& feedbackService() const;

  // The program's routes, frames and redirect hook. The table is built by the screens layer above
  // this one; the root hands it over before the router is first used.
  using RouteTable = std::function<RouterConfig(RouterService& service)>;
  void setRouteTable(RouteTable table) { routeTable_ = std::move(table); }

  // Built from the route table on first use (the status tracking starts then) and kept for the
  // process; fails with std::logic_error when no table was handed over.
  Router& router();
  // The widget in which the root shows its dialogs (the root navigator's context); null before
  // the router's view is shown.
  Gtk::Widget* rootNavigatorContext();

  // Every location the redirect evaluates, delivered asynchronously.
  Stream<LocationState> onRouteChange() { return routeChanges_.stream(); }

  // Told whenever the redirect should be evaluated again (and the home page rebuilt).
  sigc::signal<void()>& signalChanged() { return changed_; }
  void notifyListeners();

  static bool isLogoutLocation(const std::string& path);
  static std::optional<std::string> redirectLocationForAuthenticationStatus(
      const std::optional<AuthenticationStatus>& status, const Uri& uri,
      const std::optional<std::string>& role);
  static std::optional<std::string> authenticatedLocationForLogoutUri(const Uri& uri);

  void subscribeAuthenticationStatusEvent();

  // Carries out a tapped drawer destination: the contract-change dialog, the sign-out or a
  // navigation. `entry` is the tapped entry itself (none for the contract-change destination), so a
  // list that changed since the drawer was built cannot shift the tap onto a neighbour.
  static Future<void> onNavigationEntryTaped(AuthenticationService& authenticationService,
                                             const std::string& basePath, Gtk::Widget& context,
                                             const std::vector<Navigation>& mainEntries,
                                             std::size_t index,
                                             std::optional<Navigation> entry = std::nullopt);

  // The global redirect: records the location and answers where to go instead.
  std::optional<std::string> redirect(const LocationState& state);

 protected:
  RouterService() = default;

 private:
  void observe(const std::shared_ptr<User>& user);
  void synchronize(const std::shared_ptr<User>& user,
                   const std::optional<AuthenticationStatus>& status);

  AuthenticationService* authenticationService_ = nullptr;
  FeedbackService* feedbackService_ = nullptr;
  RouteTable routeTable_;
  std::unique_ptr<Router> router_;
  Broadcast<LocationState> routeChanges_;
  Subscription changeSubscription_;
  Subscription authenticatedSubscription_;
  Subscription statusSubscription_;
  sigc::signal<void()> changed_;
};

}  // namespace mensalo

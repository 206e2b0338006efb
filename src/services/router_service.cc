/*
 * Follows the signed-in user and decides where a visited location really leads. The authentication
 * service's events reach observe, which passes them to synchronize; that stores user, name, role
 * and status and emits changed_ when something differs. The signal refreshes the router, and
 * redirect answers from those stored values instead of asking the service again. The router is
 * built on first use, so a route table has to be handed over before router() is called.
 */
#include "src/services/router_service.h"

#include <gtkmm/container.h>

#include <stdexcept>

#include "src/enums/dashboard_entry_point.h"
#include "src/models/user.h"
#include "src/services/authentication_service.h"
#include "src/services/feedback_service.h"

namespace mensalo {

namespace {

// A text shorter than the prefix compares unequal, so "/log" does not start with "/login" and no
// length check is needed.
bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The signed-out pages whose signed-in twin sits at the same place below "/login".
const std::vector<std::string>& logoutPagesWithTwins() {
  static const std::vector<std::string> pages = {"/forgot_credentials",
                                                 "/registration",
                                                 "/registration/school",
                                                 "/registration/client_group",
                                                 "/contact",
                                                 "/help",
                                                 "/imprint",
                                                 "/privacy",
                                                 "/accessibility",
                                                 "/settings",
                                                 "/settings/language"};
  return pages;
}

std::string statusText(const std::optional<AuthenticationStatus>& status) {
  return status ? status->toString() : std::string();
}

}  // namespace

RouterService& RouterService::instance() {
  // Never deleted, so references handed out stay valid until the process ends.
  static auto* service = new RouterService();
  return *service;
}

// The pointers are not owned, so the services must outlive their use here; null selects the
// process-wide one. Without a router the subscription is left to router(), which makes it with the
// services set by then.
void RouterService::setServices(AuthenticationService* authenticationService,
                                FeedbackService* feedbackService) {
  authenticationService_ = authenticationService;
  feedbackService_ = feedbackService;
  if (router_) subscribeAuthenticationStatusEvent();
}

AuthenticationService& RouterService::authenticationService() const {
  return authenticationService_ ? *authenticationService_ : AuthenticationService::instance();
}

FeedbackService& RouterService::feedbackService() const {
  return feedbackService_ ? *feedbackService_ : FeedbackService::instance();
}

Router& RouterService::router() {
  if (!router_) {
    if (!routeTable_) throw std::logic_error("RouterService: no route table was handed over");
    // Comes before changed_ is connected: a user who is already signed in is stored first, so the
    // first redirect sees their status, and this signal cannot yet reach a half-built router.
    subscribeAuthenticationStatusEvent();
    router_ = std::make_unique<Router>(routeTable_(*this));
    Router::setDefault(router_.get());
    changed_.connect([this] {
      if (router_) router_->refresh();
    });
  }
  return *router_;
}

Gtk::Widget* RouterService::rootNavigatorContext() {
  if (!router_) return nullptr;
  Gtk::Widget& view = router_->view();
  const Gtk::Widget* top = static_cast<Gtk::Widget*>(view.get_toplevel());
  // A widget outside a window answers itself or its outermost container here, so only a real
  // toplevel proves that the view can carry dialogs.
  if (top == nullptr || top == &view || !top->get_is_toplevel()) return nullptr;
  return &view;
}

void RouterService::notifyListeners() {
  changed_.emit();
}

bool RouterService::isLogoutLocation(const std::string& path) {
  return startsWith(path, "/logout") || startsWith(path, "/login");
}

std::optional<std::string> RouterService::redirect(const LocationState& state) {
  routeChanges_.add(state);
  currentPath = state.uri.path;
  return redirectLocationForAuthenticationStatus(lastAuthenticationStatus, state.uri, lastRole);
}

std::optional<std::string> RouterService::redirectLocationForAuthenticationStatus(
    const std::optional<AuthenticationStatus>& status, const Uri& uri,
    const std::optional<std::string>& role) {
  // The form the routes are found by: "/login/" is the login page, "/logout/help/" the help page.
  const std::string path = normalizedPath(uri.path);
  // While a sign-in or sign-out is under way no page is moved; the status change that ends it has
  // the location evaluated again.
  if (status && (status->loginState == LoginState::progress ||
                 status->loginState == LoginState::loggingOut)) {
    return std::nullopt;
  }
  // A missing status counts as signed out. The pages below "/login/" and the home page then lead
  // to "/login", which itself stays reachable.
  bool signedIn = status && status->loginState == LoginState::loggedIn;
  if (!signedIn) {
    if (startsWith(path, "/login/") || path == "/") return std::string("/login");
    return std::nullopt;
  }
  if (path == "/login") return std::string("/");
  // At the management entry point, pages that need a client context lead home. The added slash
  // covers subpages without catching a neighbour: "/login/a/b" belongs to "/login/a", "/login/ab"
  // does not.
  if (DashboardEntryPoint::fromRole(role) == DashboardEntryPoint::management) {
    for (Navigation entry : NavigationExtention::values()) {
      if (!NavigationExtention::requiresClientContext(entry)) continue;
      std::string page = "/login" + NavigationExtention::path(entry);
      if (path == page || startsWith(path, page + "/")) return std::string("/");
    }
  }
  if (startsWith(path, "/logout/")) {
    // A signed-in user is taken from "/logout/help" to "/login/help", and home when the page has
    // no twin.
    return authenticatedLocationForLogoutUri(uri).value_or("/");
  }
  return std::nullopt;
}

std::optional<std::string> RouterService::authenticatedLocationForLogoutUri(const Uri& uri) {
  const std::string path = normalizedPath(uri.path);
  if (!startsWith(path, "/logout/")) return std::nullopt;
  // Dropping the seven characters of "/logout" keeps the slash, so "/logout/help" leaves "/help".
  // The comparison is exact: a deeper path below a listed page has no twin.
  std::string rest = path.substr(7);
  for (const std::string& page : logoutPagesWithTwins()) {
    if (rest == page) return uri.withPath("/login" + rest).toString();
  }
  return std::nullopt;
}

void RouterService::subscribeAuthenticationStatusEvent() {
  changeSubscription_.cancel();
  authenticatedSubscription_.cancel();
  statusSubscription_.cancel();
  // Forgetting the user makes observe treat even the same object as new; otherwise it would not
  // listen again to the status whose subscription was just cancelled.
  lastUser.reset();
  AuthenticationService& auth = authenticationService();
  changeSubscription_ =
      auth.onChange().listen([this](const std::shared_ptr<User>& user) { observe(user); });
  authenticatedSubscription_ = auth.onAuthenticatedUser().listen(
      [this](const std::shared_ptr<User>& user) { observe(user); });
  // A user who is already present is taken over at once instead of at the next event.
  if (auth.currentUser) observe(auth.currentUser);
}

void RouterService::observe(const std::shared_ptr<User>& user) {
  if (!user || user != authenticationService().currentUser) return;
  if (user != lastUser) {
    statusSubscription_.cancel();
    // Held weakly, so the listener does not keep a replaced user alive.
    std::weak_ptr<User> weak = user;
    statusSubscription_ =
        user->onAuthenticationStatusChange().listen([this, weak](const AuthenticationStatus& s) {
          if (auto followed = weak.lock()) synchronize(followed, s);
        });
  }
  synchronize(user, user->authenticationStatus);
}

void RouterService::synchronize(const std::shared_ptr<User>& user,
                                const std::optional<AuthenticationStatus>& status) {
  const auto& current = authenticationService().currentUser;
  // The current user counts with any status. Once the service has cleared currentUser, the last
  // one still counts for the final loggedOut; without that the router would keep the signed-in
  // status. Other reports from a replaced user are dropped.
  bool counts = user == current || (!current && user == lastUser && status &&
                                    status->loginState == LoginState::loggedOut);
  if (!counts) return;
  bool identityChanged = !(user == lastUser && user->username == lastUsername);
  if (!identityChanged) identityChanged = user->role != lastRole;
  // The text form does not tell a sign-out under way from a finished one; without looking at the
  // state too, the end of a sign-out would leave the redirect unevaluated on a signed-in page.
  bool statusChanged = statusText(lastAuthenticationStatus) != statusText(status) ||
                       (lastAuthenticationStatus && status &&
                        lastAuthenticationStatus->loginState != status->loginState);
  // Stored before notifying, because the refresh that follows evaluates the redirect with these
  // fields.
  lastUser = user;
  lastUsername = user->username;
  lastRole = user->role;
  lastAuthenticationStatus = status;
  if (identityChanged || statusChanged) notifyListeners();
}

}  // namespace mensalo

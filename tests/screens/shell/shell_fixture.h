/*
 * Sets up a window with both shell frames, a router and a service provider, and gives tests short
 * helpers to navigate, resize, click and look widgets up. The provider is attached to the outer
 * box, the dialog layer lies inside that box, and the router's view inside the dialog layer, so
 * pages and dialogs find the same services above them. Steps such as go(), resize() and click()
 * run the loop and the virtual clock before they return, so a test can check the result at once. A
 * user should be made current before a signed-in location is opened.
 */
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

#include "mensalo/router/router.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/provider/service_provider.h"
#include "src/screens/shell/app_drawer.h"
#include "src/screens/shell/app_scaffold.h"
#include "src/screens/shell/login_shell_screen.h"
#include "src/screens/shell/logout_shell_screen.h"
#include "src/services/calendar_service.h"
#include "src/services/router_service.h"
#include "src/widgets/dialog_host.h"
#include "tests/services/auth/auth_fixture.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo::testing {

// The login screen's stand-in at "/login": a page holding the signed-out drawer.
class LoginPageStandIn : public Gtk::Box {
 public:
  // The box takes over the managed drawer when it is packed, so the drawer lives as long as this
  // page does.
  LoginPageStandIn() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
    drawer = Gtk::make_managed<AppDrawer>(15, "/logout",
                                          NavigationExtention::subRoutes(Navigation::logout));
    pack_start(*drawer, true, true);
    show_all();
  }
  // Not owned through this pointer; use it only while the page stands.
  AppDrawer* drawer;
};

// Both frames in a router of their own, with plain pages, in a window whose page lies in the
// dialog layer below a service provider with the authentication service of AuthFixture (virtual
// clock) and the German catalogue.
class ShellFixture : public AuthFixture {
 public:
  // A router service of the test's own (the program's is process-wide).
  class ShellRouterService : public RouterService {
   public:
    ShellRouterService() = default;
  };

  // The theme is set before any widget is built, and the provider is installed on the box before
  // the router's view is placed below it. The provider holds plain addresses of fixture members,
  // which therefore have to outlive it.
  ShellFixture() {
    test::useTheme(Brightness::light);
    provider = std::make_shared<ServiceProvider>();
    provider->settings = settings;
    provider->tenant = Tenant::orv;
    provider->authenticationService = &service;
    provider->settingsService = &settingsService;
    provider->routerService = &routerService;
    provider->calendarService = &calendar;
    ServiceProvider::install(frame, provider);
    router = std::make_unique<Router>(config());
    host.add(router->view());
    frame.pack_start(host, true, true);
    window.add(frame);
    // 799 is the widest narrow width, so a test that never resizes sees the narrow layout.
    window.set_default_size(799, 700);
    window.show_all();
  }

  ~ShellFixture() override {
    // Dialogs still open are closed while the router and services exist; the run afterwards lets
    // the work of closing finish before the members go.
    while (host.openCount() > 0)
      host.popTop();
    run();
  }

  static PageBuilder page(const std::string& text) {
    // The text is captured by value because the builder outlives this call. The label reads, for
    // example, "signed in /login/calendar".
    return [text](const LocationState& state) -> std::unique_ptr<Gtk::Widget> {
      auto label = std::make_unique<Gtk::Label>(text + " " + state.location());
      // GTK widgets start hidden, so without this the page would count as not shown.
      label->show();
      return label;
    };
  }

  static RouterConfig config() {
    RouterConfig c;
    // Starts outside both shells, so no frame exists until a test opens one.
    c.initialLocation = "/login";
    c.routes.push_back(Route{"/login",
                             "screen_login",
                             [](const LocationState&) -> std::unique_ptr<Gtk::Widget> {
                               return std::make_unique<LoginPageStandIn>();
                             },
                             {}});
    ShellRoute out;
    // The signed-out frame has the key "screen_login_shell" and the signed-in one
    // "screen_logout_shell". frameOf() and the tests look the frames up by these keys, so change
    // them together.
    out.key = "screen_login_shell";
    out.navigatorLabel = RouterService::kLogoutShellNavigatorKey;
    out.builder = [](Gtk::Widget& navigator, const LocationState&) {
      return std::make_unique<LogoutShellScreen>(navigator);
    };
    for (const char* path :
         {"/logout/help", "/logout/profiles", "/logout/registration", "/logout/contact",
          "/logout/imprint", "/logout/privacy", "/logout/accessibility", "/logout/settings"})
      out.routes.push_back(Route{path, "signed_out_page", page("signed out"), {}});
    // push_back copies the shell, so its routes have to be complete by now. The same holds for the
    // signed-in shell below.
    c.routes.push_back(out);
    ShellRoute in;
    in.key = "screen_logout_shell";
    in.navigatorLabel = RouterService::kLoginShellNavigatorKey;
    in.builder = [](Gtk::Widget& navigator, const LocationState& state) {
      return std::make_unique<LoginShellScreen>(navigator, state);
    };
    // Home belongs to the signed-in shell but has its own key, so looking for "signed_in_page"
    // does not find it.
    in.routes.push_back(Route{"/", "home_page", page("home"), {}});
    // The entries with a colon take any value in that place: "/login/profiles/4711" matches
    // "/login/profiles/:username".
    for (const char* path :
         {"/login/calendar", "/login/cart", "/login/news", "/login/profiles",
          "/login/profiles/:username", "/login/customer_data", "/login/invoicing",
          "/login/feedback", "/login/feedback/:id", "/login/settings", "/login/contact",
          "/login/help", "/login/imprint", "/login/privacy", "/login/accessibility"})
      in.routes.push_back(Route{path, "signed_in_page", page("signed in"), {}});
    c.routes.push_back(in);
    return c;
  }

  // Lets the loop and the virtual clock run for ms.
  void run(std::int64_t ms = 50) {
    test::WidgetTester::pump(clock, ms);
    // Parts shown by the last step get their place before the next step looks for them.
    test::settleWith(clock, root());
  }

  void go(const std::string& location) {
    router->go(location);
    run();
  }
  void push(const std::string& location) {
    router->push(location);
    run();
  }
  void resize(int width, int height = 700) {
    test::WidgetTester::resize(window.gobj(), width, height);
    run();
  }
  std::string location() const { return router->state().location(); }

  GtkWidget* root() { return GTK_WIDGET(window.gobj()); }
  // Gives null when nothing has the name, and does not ask whether the widget is visible; use
  // shown() for that.
  GtkWidget* find(const std::string& name) { return test::WidgetTester::findByName(root(), name); }
  std::size_t count(const std::string& name) {
    std::size_t n = 0;
    // isShown() adds 1 or 0, so hidden widgets of the same name are left out.
    for (GtkWidget* w : test::WidgetTester::findAllByName(root(), name))
      n += test::WidgetTester::isShown(w);
    return n;
  }
  bool shown(const std::string& name) { return count(name) > 0; }
  void click(const std::string& name) {
    GtkWidget* w = find(name);
    // A failed ASSERT leaves this helper but not the calling test, which goes on with its next
    // line.
    ASSERT_NE(w, nullptr) << name;
    test::WidgetTester::click(w);
    run();
  }
  void click(Gtk::Widget& widget) {
    test::WidgetTester::click(GTK_WIDGET(widget.gobj()));
    run();
  }

  template <typename T>
  T* frameOf() {
    // The keys are crossed here as in config(). A missing frame makes find() return null, which
    // passes through wrap and cast, so callers get null when the other frame or the login page
    // stands.
    return dynamic_cast<T*>(Glib::wrap(
        find(std::is_same_v<T, LoginShellScreen> ? "screen_logout_shell" : "screen_login_shell")));
  }
  LoginShellScreen* signedInFrame() { return frameOf<LoginShellScreen>(); }
  LogoutShellScreen* signedOutFrame() { return frameOf<LogoutShellScreen>(); }

  // The drawer shown now: the frame's (side panel or end drawer), else the login page's.
  AppDrawer* drawer() {
    // At most one of the three is in place at a time, and null is returned when none of them is.
    if (auto* f = signedInFrame()) return f->drawer();
    if (auto* f = signedOutFrame()) return f->drawer();
    if (auto* page = dynamic_cast<LoginPageStandIn*>(router->currentPage())) return page->drawer;
    return nullptr;
  }

  // Makes a signed-in profile the current one, with the given role.
  std::shared_ptr<User> current(const std::string& id, const std::string& role = "user") {
    // Builds a new user on each call and does not add it to the stored profiles. The returned
    // pointer is the current user itself, so later changes to it count.
    auto user = profile(id, std::nullopt);
    user->role = role;
    user->addAuthenticationStatus(AuthenticationStatus(LoginState::loggedIn));
    service.currentUser = user;
    return user;
  }

  // Members are built in this order and destroyed in reverse. GTK is therefore ready before the
  // first widget, and the router goes before the host, box and window, which in turn go before the
  // provider and its services.
  test::ComponentTestInit gtk;
  ScopedAppLocalizations german{lookupAppLocalizations("de")};
  ShellRouterService routerService;
  CalendarService calendar{service};
  std::shared_ptr<ServiceProvider> provider;
  Gtk::Window window;
  Gtk::Box frame;
  DialogHost host;
  std::unique_ptr<Router> router;
};

}  // namespace mensalo::testing

#pragma once

#include <gtkmm/box.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/label.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

#include "mensalo/router/router.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/provider/service_provider.h"
#include "src/screens/login/access_recovery_route_screen.h"
#include "src/screens/login/login_dialog.h"
#include "src/screens/login/login_screen.h"
#include "src/services/platform_service.h"
#include "src/themes/tenant_themes.h"
#include "src/themes/theme_stylesheet.h"
#include "src/widgets/dialog_host.h"
#include "src/widgets/widget_theme.h"
#include "tests/services/auth/auth_fixture.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo::testing {

// A page that only shows its name, for the places the login screen leads to.
inline std::unique_ptr<Gtk::Widget> placeholderPage(const std::string& text) {
  return std::make_unique<Gtk::Label>(text);
}

// The login screen in a window: a test router (login pages and the places they lead to) inside
// the dialog layer, below a service provider with the authentication service of AuthFixture
// (in-process router, virtual clock) and the German catalogue. The version check answers
// versionAnswer, or waits while holdVersion is set.
class LoginScreenFixture : public AuthFixture {
 public:
  LoginScreenFixture() {
    service.publicCall = [this](const Environment& environment, const std::string& procedure,
                                const Json& kwargs) {
      versionCalls.push_back(kwargs);
      if (bridge) return bridge(environment, procedure, kwargs);
      if (holdVersion) {
        held.emplace_back();
        return held.back().future();
      }
      return Future<Json>::ready(versionAnswer);
    };
  }

  ~LoginScreenFixture() override {
    while (host.openCount() > 0)
      host.popTop();
    run();
    window.remove();
    router.reset();
    test::WidgetTester::pump();
  }

  // Shows the router at the location in a window of the size, with the tenant's theme.
  void start(const std::string& location = "/login", int width = 1000, int height = 700) {
    applyTheme();
    RouterConfig config;
    config.initialLocation = location;
    auto page = [](const std::string& path, const std::string& key, PageBuilder builder) {
      return RouteEntry(Route{path, key, std::move(builder), {}});
    };
    config.routes = {
        page("/", "home", [](const LocationState&) { return placeholderPage("Home"); }),
        page("/login", "screen_login",
             [](const LocationState&) { return std::make_unique<LoginScreen>(); }),
        page("/login/forgot_credentials", "screen_forgot_credentials",
             [](const LocationState&) { return std::make_unique<AccessRecoveryRouteScreen>("/"); }),
        page("/logout", "screen_logout",
             [](const LocationState&) { return std::make_unique<LoginScreen>(); }),
        page("/logout/forgot_credentials", "screen_forgot_credentials",
             [](const LocationState&) { return std::make_unique<LoginScreen>(true); }),
        page("/logout/help", "help", [](const LocationState&) { return placeholderPage("Help"); }),
        page("/logout/contact", "contact",
             [](const LocationState&) { return placeholderPage("Contact"); }),
    };
    router = std::make_unique<Router>(std::move(config));
    ServiceProvider::install(frame, providerWith(settings));
    ServiceProvider::setBrightnessAt(frame, brightness);
    host.add(router->view());
    frame.pack_start(host, true, true);
    window.add(frame);
    window.set_default_size(width, height);
    window.show_all();
    test::WidgetTester::resize(window.gobj(), width, height);
    run();
  }

  // The provider the screen finds above it: the fixture's services, the tenant and the settings.
  std::shared_ptr<ServiceProvider> providerWith(std::shared_ptr<Settings> record) {
    auto provider = std::make_shared<ServiceProvider>();
    provider->settings = std::move(record);
    provider->tenant = tenant;
    provider->authenticationService = &service;
    provider->settingsService = &settingsService;
    provider->platformService = &platform;
    return provider;
  }

  // The tenant's theme for the shared components and the style sheet of the screen.
  void applyTheme() {
    Theme theme = TenantThemes::getTheme(tenant, brightness);
    auto screen = Gdk::Screen::get_default();
    if (css) Gtk::StyleContext::remove_provider_for_screen(screen, css);
    css = Gtk::CssProvider::create();
    css->load_from_data(buildThemeStylesheet(theme));
    Gtk::StyleContext::add_provider_for_screen(screen, css,
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    WidgetTheme::setCurrent(std::move(theme));
  }

  // Lets the loop and the virtual clock run for ms.
  void run(std::int64_t ms = 50) { test::WidgetTester::pump(clock, ms); }

  void resize(int width, int height) {
    test::WidgetTester::resize(window.gobj(), width, height);
    run();
  }

  LoginScreen* screen() {
    return dynamic_cast<LoginScreen*>(router ? router->currentPage() : nullptr);
  }

  GtkWidget* root() { return GTK_WIDGET(window.gobj()); }
  GtkWidget* find(const std::string& name) { return test::WidgetTester::findByName(root(), name); }
  std::vector<GtkWidget*> findAll(const std::string& name) {
    return test::WidgetTester::findAllByName(root(), name);
  }
  GtkWidget* findText(const std::string& text) {
    return test::WidgetTester::findByText(root(), text);
  }
  bool shown(const std::string& name) {
    GtkWidget* w = find(name);
    return w != nullptr && test::WidgetTester::isShown(w);
  }
  bool textShown(const std::string& text) {
    GtkWidget* w = findText(text);
    return w != nullptr && test::WidgetTester::isShown(w);
  }
  void click(GtkWidget* widget) {
    ASSERT_NE(widget, nullptr);
    test::WidgetTester::click(widget);
    run();
  }
  void tap(GtkWidget* widget) {
    ASSERT_NE(widget, nullptr);
    test::settle(widget);
    test::WidgetTester::tap(widget);
    run();
  }
  // The button of a footer entry ("login_footer_help", ...).
  GtkWidget* footerButton(const std::string& entry) {
    GtkWidget* column = find(entry);
    return column ? test::WidgetTester::findByName(column, "login_footer_button_surface") : nullptr;
  }
  // The titles of the profile cards shown, in order.
  std::vector<std::string> profileTitles() {
    std::vector<std::string> titles;
    for (GtkWidget* card : findAll("login_profile_card")) {
      if (!test::WidgetTester::isShown(card)) continue;
      GtkWidget* title = test::WidgetTester::findByName(card, "login_card_title");
      titles.push_back(title ? gtk_label_get_text(GTK_LABEL(title)) : "?");
    }
    return titles;
  }
  std::string labelOf(const std::string& name) {
    GtkWidget* w = find(name);
    return w != nullptr && GTK_IS_LABEL(w) ? gtk_label_get_text(GTK_LABEL(w)) : "<none>";
  }
  // Answers the oldest held version check.
  void answerVersion(Json answer) {
    ASSERT_FALSE(held.empty());
    Promise<Json> next = held.front();
    held.erase(held.begin());
    next.setValue(std::move(answer));
    run();
  }
  // A stored profile with a contact name and a cost centre, without a remembered key.
  std::shared_ptr<User> namedProfile(const std::string& id, std::optional<std::string> given,
                                     std::optional<std::string> surname,
                                     std::optional<std::string> costCenter) {
    auto user = profile(id, std::nullopt);
    user->rememberMe = false;
    Client client;
    client.costCenterName = std::move(costCenter);
    client.vCard = VCard();
    VCardName name;
    name.givenName = std::move(given);
    name.surname = std::move(surname);
    client.vCard->names.push_back(name);
    user->client = client;
    return user;
  }
  LoginDialog* dialog() { return dynamic_cast<LoginDialog*>(host.topDialog()); }

  test::ComponentTestInit gtk;
  ScopedAppLocalizations german{lookupAppLocalizations("de")};
  PlatformService platform{settingsService};
  Tenant tenant = Tenant::orv;
  Brightness brightness = Brightness::light;
  Glib::RefPtr<Gtk::CssProvider> css;
  Gtk::Window window;
  Gtk::Box frame;
  DialogHost host;
  std::unique_ptr<Router> router;

  std::vector<Json> versionCalls;
  Json versionAnswer = Json{{"success", true}};
  bool holdVersion = false;
  std::vector<Promise<Json>> held;
  // Replaces the scripted answers by a real public data bridge.
  std::function<Future<Json>(const Environment&, const std::string&, const Json&)> bridge;
};

}  // namespace mensalo::testing

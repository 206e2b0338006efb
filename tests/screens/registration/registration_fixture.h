#pragma once

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/label.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

#include "mensalo/async/virtual_clock.h"
#include "mensalo/embedding/channel_names.h"
#include "mensalo/router/router.h"
#include "registration_procedures.h"
#include "simulator.h"
#include "src/config/environment.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/provider/service_provider.h"
#include "src/services/authentication_service.h"
#include "src/services/registration_service.h"
#include "src/services/settings_service.h"
#include "src/themes/tenant_themes.h"
#include "src/themes/theme_stylesheet.h"
#include "src/widgets/dialog_host.h"
#include "src/widgets/widget_theme.h"
#include "tests/platform/wamp/pump_until.h"
#include "tests/support/fake_channels.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo::testing {

// The registration service of a test, built on the test's authentication service.
class TestRegistrationService : public RegistrationService {
 public:
  explicit TestRegistrationService(AuthenticationService& auth) : RegistrationService(auth) {}
};

// The registration's backend: the service simulator in this process on a free loopback port,
// reached through the local environment, with a desk of the registration procedures the test
// can read and script. A window holds a dialog layer below a service provider of the tenant,
// and whatever the test shows in it.
class RegistrationFixture : public ::testing::Test {
 protected:
  RegistrationFixture() {
    Scheduler::setCurrent(&clock);
    simulator = std::make_unique<simulator::ServiceSimulator>(
        simulator::loadSimulatorData(SERVICE_SIMULATOR_DATA_DIR));
    std::string error;
    if (!simulator->listen(0, &error)) ADD_FAILURE() << "simulator: " << error;
    desk = simulator::registerRegistrationProcedures(simulator->router());
    EnvironmentTenant::setLocalPort(simulator->port());
    auth.setMode(AppMode::local);
    channels.onSuccess(embedding::channels::kUrlLauncher, "launch", true);
  }

  ~RegistrationFixture() override {
    while (host.openCount() > 0)
      host.popTop();
    run();
    window.remove();
    router.reset();
    test::WidgetTester::pump();
    EnvironmentTenant::setLocalPort(0);
    Scheduler::setCurrent(nullptr);
  }

  // Shows the child (managed or owned elsewhere) in the window below the provider.
  void show(Gtk::Widget& child, int width = 1000, int height = 760) {
    applyTheme();
    auto provider = std::make_shared<ServiceProvider>();
    provider->settings = settings;
    provider->tenant = tenant;
    provider->authenticationService = &auth;
    provider->settingsService = &settingsService;
    provider->registrationService = &registration;
    ServiceProvider::install(frame, provider);
    host.add(child);
    frame.pack_start(host, true, true);
    window.add(frame);
    window.set_default_size(width, height);
    window.show_all();
    test::WidgetTester::resize(window.gobj(), width, height);
    run();
  }

  // A plain context for the service's calls and dialogs.
  Gtk::Widget& showContext() {
    show(context);
    return context;
  }

  void applyTheme() {
    Theme theme = TenantThemes::getTheme(tenant, Brightness::light);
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

  // Waits (in real time, for the sockets) until the future is ready, then lets the UI settle.
  template <typename T>
  T await(const Future<T>& future) {
    EXPECT_TRUE(pumpUntil(clock, [&] { return future.isReady(); }));
    run();
    return future.value();
  }
  void await(const Future<void>& future) {
    EXPECT_TRUE(pumpUntil(clock, [&] { return future.isReady(); }));
    run();
  }
  // Waits until the predicate holds, pumping sockets, the clock's work and frames.
  template <typename P>
  bool waitFor(P pred) {
    bool ok = pumpUntil(clock, [&] {
      test::WidgetTester::pump();
      return pred();
    });
    run();
    return ok;
  }

  // The message of the alert on top, or "" when none is open.
  std::string alertText() {
    Gtk::Widget* top = host.topDialog();
    if (top == nullptr) return "";
    GtkWidget* label = test::WidgetTester::findByName(top->gobj(), "alert_dialog_message");
    return label != nullptr ? gtk_label_get_text(GTK_LABEL(label)) : "";
  }
  std::string alertTitle() {
    Gtk::Widget* top = host.topDialog();
    if (top == nullptr) return "";
    GtkWidget* label = test::WidgetTester::findByName(top->gobj(), "alert_dialog_title");
    return label != nullptr ? gtk_label_get_text(GTK_LABEL(label)) : "";
  }
  void closeAlert() {
    host.popTop();
    run();
  }

  GtkWidget* root() { return GTK_WIDGET(window.gobj()); }
  GtkWidget* find(const std::string& name) { return test::WidgetTester::findByName(root(), name); }
  std::vector<GtkWidget*> findAll(const std::string& name) {
    return test::WidgetTester::findAllByName(root(), name);
  }
  bool shown(const std::string& name) {
    GtkWidget* w = find(name);
    return w != nullptr && test::WidgetTester::isShown(w);
  }

  std::vector<Json> callsOf(const std::string& procedure) const { return desk->callsOf(procedure); }

  test::ComponentTestInit gtk;
  ScopedAppLocalizations german{lookupAppLocalizations("de")};
  VirtualClock clock;
  test::FakeChannels channels;
  SettingsService settingsService;
  AuthenticationService auth{settingsService};
  TestRegistrationService registration{auth};
  std::shared_ptr<Settings> settings = std::make_shared<Settings>(std::string("install-1"));
  Tenant tenant = Tenant::orv;
  std::unique_ptr<simulator::ServiceSimulator> simulator;
  std::shared_ptr<simulator::RegistrationDesk> desk;

  Glib::RefPtr<Gtk::CssProvider> css;
  Gtk::Window window;
  Gtk::Box frame;
  DialogHost host;
  Gtk::Box context;
  std::unique_ptr<Router> router;
};

}  // namespace mensalo::testing

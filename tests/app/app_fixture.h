#pragma once

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

#include "mensalo/async/virtual_clock.h"
#include "src/app/app.h"
#include "src/models/settings.h"
#include "src/services/authentication_service.h"
#include "src/services/invoice_service.h"
#include "src/services/platform_service.h"
#include "src/services/push_service.h"
#include "src/services/router_service.h"
#include "src/services/service_modal_service.h"
#include "src/services/settings_service.h"
#include "src/widgets/animated_value.h"
#include "tests/services/settings/fake_secure_storage.h"
#include "tests/support/widget_tester.h"

namespace mensalo::testing {

// A router service of its own for each test (the program's is process-wide).
class TestRouterService : public RouterService {
 public:
  TestRouterService() = default;
};

// The root in a real window on the virtual clock, with its own settings, authentication,
// platform and router services over an in-memory secure storage. Nothing leaves the process: the
// notice fetch finds nothing, push answers what the test says.
class AppFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::WidgetTester::initGtk(); }

  AppFixture() {
    AnimatedValue::setJumpToEnd(true);
    // Pages that ask the public bridge (the version check) get no answer from the outside.
    auth.publicCall = [](const Environment&, const std::string&, const Json&) {
      return Future<Json>::ready(Json{{"success", false}});
    };
  }
  ~AppFixture() override {
    closeWindow();
    AnimatedValue::setJumpToEnd(false);
  }

  // Stores the record as the program would find it at start.
  void store(const Settings& settings) { storage.values["settings"] = settings.toMap().dump(); }
  std::shared_ptr<Settings> stored() const {
    auto it = storage.values.find("settings");
    return it == storage.values.end() ? nullptr : Settings::fromMap(Json::parse(it->second));
  }

  AppServices services() {
    AppServices s;
    s.settingsService = &settingsService;
    s.routerService = &routerService;
    s.authenticationService = &auth;
    s.pushService = &push;
    s.platformService = &platform;
    s.invoiceService = invoiceService;
    s.preferredLocales = [this] { return preferred; };
    s.tryAutoLogin = [this](std::shared_ptr<Settings> settings, Tenant) {
      autoLogins.push_back(stored() ? stored()->userMigrationComplete : false);
      (void)settings;
      return Future<bool>::ready(autoLoginStarts);
    };
    s.duties.fetchActiveModal = [] {
      return Future<std::optional<ServiceModalData>>::ready(std::nullopt);
    };
    s.duties.pushSetup = [this](Gtk::Widget*, std::shared_ptr<Settings>) {
      ++pushSetups;
      return Future<bool>::ready(true);
    };
    s.duties.pushUnregister = [this](Gtk::Widget*, std::shared_ptr<Settings>) {
      ++pushUnregisters;
      return Future<void>::ready();
    };
    return s;
  }

  // Starts the root in a window and lets the first load run.
  App& start(int width = 900, int height = 640) {
    window = std::make_unique<Gtk::Window>();
    window->set_default_size(width, height);
    app = Gtk::make_managed<App>(Tenant::orv, services());
    app->show();
    window->add(*app);
    window->show();
    settle();
    return *app;
  }

  // Lets posted work, replies and a few frames run.
  void settle(std::int64_t ms = 100) { test::WidgetTester::pump(clock, ms); }

  void closeWindow() {
    if (!window) return;
    window.reset();
    app = nullptr;
    test::WidgetTester::pump();
  }

  VirtualClock clock;
  FakeSecureStorage storage;
  SettingsService settingsService;
  AuthenticationService auth{settingsService};
  PlatformService platform{settingsService};
  PushService push{auth};
  TestRouterService routerService;
  std::vector<Locale> preferred;
  // For each automatic sign-in asked for: whether the stored record had the migration complete.
  std::vector<bool> autoLogins;
  bool autoLoginStarts = false;
  int pushSetups = 0;
  int pushUnregisters = 0;
  std::unique_ptr<Gtk::Window> window;
  App* app = nullptr;
  // None: the process-wide one.
  InvoiceService* invoiceService = nullptr;
};

}  // namespace mensalo::testing

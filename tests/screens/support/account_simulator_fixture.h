/*
 * Puts a page into a real GTK window while its services talk to the simulator. The constructor
 * connects the provider to the fixture's services and builds the window around the dialog host; a
 * test then places its page and works it by widget name. Placing, tapping and typing end by
 * running the loop, which alternates between GTK events and the fixture's clock so that answers
 * reach the page.
 */
#pragma once

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/window.h>

#include <cstdint>
#include <memory>
#include <string>

#include "src/generated/i18n/app_localizations.h"
#include "src/provider/service_provider.h"
#include "src/widgets/dialog_host.h"
#include "tests/services/features/simulator_fixture.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo {

// An account page of the demo customers against the simulator over loopback.
class AccountSimulatorTest : public testing::SimulatorFixture {
 public:
  static void SetUpTestSuite() { test::WidgetTester::initGtk(); }

  AccountSimulatorTest() {
    test::useTheme(Brightness::light);
    provider->settings = settings;
    provider->tenant = Tenant::orv;
    provider->authenticationService = &service;
    provider->settingsService = &settingsService;
    // The provider is installed on the box around the host, so pages and dialogs inside the host
    // are below it.
    ServiceProvider::install(frame, provider);
    frame.pack_start(host, true, true);
    window.add(frame);
    window.show_all();
    test::WidgetTester::resize(window.gobj(), 900, 800);
  }
  ~AccountSimulatorTest() override {
    // Closes the open dialogs from the top until none is left, then runs the loop while the
    // members they may use still exist.
    while (host.popTop()) {
    }
    run();
  }

  // Works in steps of 20 and rounds up: run(50) makes three rounds, at t = 0, 20 and 40. The last
  // pump shows what the final step brought in.
  void run(std::int64_t ms = 100) {
    for (std::int64_t t = 0; t < ms; t += 20) {
      test::WidgetTester::pump();
      advance(20, 20);
    }
    test::WidgetTester::pump();
  }
  // Takes over the widget: the box manages it, so the caller must not delete it, and the returned
  // reference ends with the next placement.
  template <typename W>
  W& place(W* widget) {
    // The page placed before goes: nothing of it may outlive the services of the test.
    if (Gtk::Widget* old = host.get_child()) {
      host.remove();
      gtk_widget_destroy(old->gobj());
    }
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    box->pack_start(*Gtk::manage(widget), true, true);
    host.add(*box);
    box->show_all();
    run();
    return *widget;
  }
  GtkWidget* find(const std::string& name) {
    return test::WidgetTester::findByName(GTK_WIDGET(window.gobj()), name);
  }
  void tap(const std::string& name) {
    GtkWidget* w = find(name);
    ASSERT_NE(w, nullptr) << name;
    test::settle(w);
    test::WidgetTester::tap(w);
    run();
  }
  void type(const std::string& name, const std::string& text) {
    GtkWidget* w = find(name);
    ASSERT_NE(w, nullptr) << name;
    test::WidgetTester::typeText(w, text);
    run();
  }
  // Counts how many of the two users belong to the customer and still have a connected session; an
  // unset user or session adds 0.
  std::size_t sessionsOf(const std::string& customer) {
    std::size_t n = 0;
    for (const auto& user : {first, second}) {
      n += user && user->username == customer && user->session && user->session->isConnected();
    }
    return n;
  }

  // Members are built in this order, so GTK is set up before the window and boxes below.
  test::ComponentTestInit gtk;
  ScopedAppLocalizations german{lookupAppLocalizations("de")};
  std::shared_ptr<ServiceProvider> provider = std::make_shared<ServiceProvider>();
  Gtk::Window window;
  Gtk::Box frame;
  DialogHost host;
  std::shared_ptr<User> first, second;
};

}  // namespace mensalo

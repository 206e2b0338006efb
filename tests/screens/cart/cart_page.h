#pragma once

#include <gtkmm/window.h>

#include <memory>
#include <string>

#include "src/generated/i18n/app_localizations.h"
#include "src/provider/service_provider.h"
#include "src/screens/calendar/calendar_screen_contexts.h"
#include "src/widgets/dialog_host.h"
#include "tests/services/calendar/calendar_fixture.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo::test {

// GTK and the components' theme before any widget of the fixture exists.
struct CartComponentsFirst : ComponentTestInit {};

// The meal planner of a signed-in customer against the in-process router, and a window whose
// dialog layer sits below a service provider that hands out that planner.
class CartPageTest : public CartComponentsFirst, public testing::CalendarFixture {
 protected:
  static constexpr const char* kCartTopic = "mensalo.changed.caller.cart";

  CartPageTest() {
    AppLocalizations::setCurrent(lookupAppLocalizations("de"));
    settings->languageCode = "de";
    // As the program does: operations show their errors on the screen they started from.
    calendar.setScreenContextFactory(&makeCalendarScreenContext);
  }
  ~CartPageTest() override {
    while (host.popTop()) {
    }
    window.reset();
    WidgetTester::pump();
    clock.drain();
    AppLocalizations::setCurrent(nullptr);
  }

  // Shows child in the window, below the provider.
  void show(Gtk::Widget& child, int width = 700, int height = 800) {
    auto provider = std::make_shared<ServiceProvider>();
    provider->settings = settings;
    provider->calendarService = &calendar;
    provider->authenticationService = &service;
    provider->settingsService = &settingsService;
    provider->tenant = Tenant::orv;
    ServiceProvider::install(host, provider);
    host.add(child);
    window = std::make_unique<Gtk::Window>();
    window->add(host);
    window->show_all();
    WidgetTester::resize(window->gobj(), width, height);
    settleWith(clock, root());
  }

  void publishCart(Json cart) {
    router->publish(kCartTopic, Json::array({std::move(cart)}));
    clock.drain();
    WidgetTester::pump();
  }

  GtkWidget* root() { return GTK_WIDGET(window->gobj()); }
  GtkWidget* named(const std::string& name) { return WidgetTester::findByName(root(), name); }

  DialogHost host;
  std::unique_ptr<Gtk::Window> window;
};

}  // namespace mensalo::test

#pragma once

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/window.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mensalo/embedding/channel_names.h"
#include "mensalo/router/router.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/company_data.h"
#include "src/models/vcard.h"
#include "src/provider/service_provider.h"
#include "src/services/feedback_service.h"
#include "src/services/invoice_service.h"
#include "src/services/router_service.h"
#include "src/services/service_modal_service.h"
#include "src/widgets/dialog_host.h"
#include "tests/support/fake_channels.h"
#include "tests/support/picture_check.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo::testing {

// A telephone of the types (none: untyped).
VCardTelephone telephone(std::vector<std::string> types, std::string number);
// A company with a postal address, a mail address with blanks around it and the telephones.
CompanyData companyWith(std::vector<VCardTelephone> telephones);

// A PDF of the given pages, each with one line of text, drawn by Cairo.
std::vector<std::uint8_t> samplePdf(int pages = 2);

// Answers the rasteriser channel with the real poppler rasteriser.
void answerRasterWithPoppler(test::FakeChannels& channels);

// Where a pushed route went: a router whose pages are labels, the default while it lives.
struct RecordingRouter {
  RecordingRouter();
  ~RecordingRouter();
  // The location on top once the navigations have applied.
  std::string location();
  const std::any& extra();
  std::unique_ptr<Router> router;
};

// A screen of the customer-information area in a window: the dialog layer, a service provider
// with the authentication service of the base fixture (an in-process router or the simulator),
// the feedback and invoice services of the test and the German catalogue. The URL launcher, the
// secure storage and the rasteriser answer through fakes.
template <typename Base>
class InformationScreenFixture : public Base {
 public:
  static void SetUpTestSuite() {
    test::initComponentTests();
    // Pictures show the end of the toolkit's own transitions.
    g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
  }

  InformationScreenFixture() {
    channels.onSuccess(embedding::channels::kUrlLauncher, "launch", true);
    channels.onSuccess(embedding::channels::kSecureStorage, "write");
    answerRasterWithPoppler(channels);
    // Dates in the language of the catalogue.
    this->settings->languageCode = "de";
    provider->settings = this->settings;
    provider->tenant = Tenant::orv;
    provider->authenticationService = &this->service;
    provider->settingsService = &this->settingsService;
    provider->feedbackService = &feedback;
    provider->invoiceService = &invoices;
    provider->routerService = &routerService;
    provider->serviceModalService = &notices;
    AppLocalizations::setCurrent(texts);
  }

  ~InformationScreenFixture() override {
    if (window) {
      while (host && host->popTop()) {
      }
      test::WidgetTester::pump();
      gtk_widget_destroy(GTK_WIDGET(window));
    }
    test::useTheme(Brightness::light);
    AppLocalizations::setCurrent(nullptr);
  }

  // Shows the screen in a new window of the size and lets it build.
  template <typename S>
  S& open(std::unique_ptr<S> screen, int width = 1280, int height = 800) {
    if (window) gtk_widget_destroy(GTK_WIDGET(window));
    host = Gtk::manage(new DialogHost());
    ServiceProvider::install(*host, provider);
    S* raw = Gtk::manage(screen.release());
    host->add(*raw);
    window = test::WidgetTester::showInWindow(*host, width, height);
    settle();
    return *raw;
  }

  // Runs the posted work and lets the window lay out and draw what it built.
  void settle() {
    for (int i = 0; i < 4; ++i) {
      this->clock.drain();
      test::WidgetTester::pump();
    }
    if (window) test::settleWith(this->clock, GTK_WIDGET(window));
  }

  // Moves the virtual clock and lets the window follow.
  void advanceClock(std::int64_t ms) {
    this->clock.advance(ms);
    settle();
  }

  GtkWidget* named(const std::string& name) {
    return window ? test::WidgetTester::findByName(GTK_WIDGET(window), name) : nullptr;
  }
  std::vector<GtkWidget*> allNamed(const std::string& name) {
    return test::WidgetTester::findAllByName(GTK_WIDGET(window), name);
  }
  bool textShown(const std::string& text) {
    GtkWidget* found = test::WidgetTester::findByText(GTK_WIDGET(window), text);
    return found != nullptr && test::WidgetTester::isShown(found);
  }
  void tap(const std::string& name) {
    GtkWidget* widget = named(name);
    ASSERT_NE(widget, nullptr) << name;
    test::WidgetTester::tap(widget);
    settle();
  }
  void click(const std::string& name) {
    GtkWidget* widget = named(name);
    ASSERT_NE(widget, nullptr) << name;
    test::WidgetTester::click(widget);
    settle();
  }
  // The dialog on top, or null.
  Gtk::Widget* topDialog() { return host ? host->topDialog() : nullptr; }

  // The URLs handed to the launcher so far.
  std::vector<std::string> launched() {
    std::vector<std::string> urls;
    for (const auto& call : channels.callsTo(embedding::channels::kUrlLauncher, "launch"))
      urls.push_back(call.arguments.value("url", ""));
    return urls;
  }

  // The window in the light and the dark theme, as pictures named <name>_light and _dark.
  // afterThemeChange runs once the theme is in place, for a page that reloads on a change.
  void snapshots(const std::string& name, std::function<void()> afterThemeChange = {}) {
    for (Brightness brightness : {Brightness::light, Brightness::dark}) {
      // The page's brightness first: the theme change rebuilds the page in it.
      ServiceProvider::setBrightnessAt(*host, brightness);
      test::useTheme(brightness);
      settle();
      if (afterThemeChange) afterThemeChange();
      test::writeCheckedPng(GTK_WIDGET(window),
                            name + (brightness == Brightness::dark ? "_dark" : "_light"));
    }
    ServiceProvider::setBrightnessAt(*host, Brightness::light);
    test::useTheme(Brightness::light);
    settle();
    if (afterThemeChange) afterThemeChange();
  }

  test::FakeChannels channels;
  FeedbackService feedback{this->service};
  InvoiceService invoices{this->service};
  // The router and notice services of the test's own (the program's are process-wide).
  struct OwnRouterService : RouterService {};
  struct OwnServiceModalService : ServiceModalService {};
  OwnRouterService routerService;
  OwnServiceModalService notices;
  std::shared_ptr<const AppLocalizations> texts = lookupAppLocalizations("de");
  ScopedAppLocalizations catalogue{texts};
  std::shared_ptr<ServiceProvider> provider = std::make_shared<ServiceProvider>();
  DialogHost* host = nullptr;
  GtkWindow* window = nullptr;
};

}  // namespace mensalo::testing

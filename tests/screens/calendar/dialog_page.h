/*
 * Gives each test a window with a page on which dialogs can open, and clears up after it. The
 * constructor sets the language, puts the provider on the host, adds the page and shows the
 * window; the destructor closes what is still open and removes the catalogue.
 */
#pragma once

#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>

#include "src/generated/i18n/app_localizations.h"
#include "src/provider/service_provider.h"
#include "src/widgets/dialog_host.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo::test {

// A page below a service provider inside the dialog layer, in a language (none: no catalogue).
struct DialogPage : ComponentTestInit {
  Gtk::Window window;
  DialogHost host;
  Gtk::Label* page = Gtk::make_managed<Gtk::Label>("Seite");

  explicit DialogPage(const char* language = "de") {
    // The catalogue is global, so only one page at a time can decide the language.
    AppLocalizations::setCurrent(language ? lookupAppLocalizations(language) : nullptr);
    auto provider = std::make_shared<ServiceProvider>();
    provider->settings = std::make_shared<Settings>(std::string("install-1"));
    ServiceProvider::install(host, provider);
    host.add(*page);
    window.add(host);
    window.show_all();
    WidgetTester::resize(window.gobj(), 800, 900);
    // Popovers open and close without a transition.
    g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
  }
  ~DialogPage() {
    // Dialogs left open are closed while host and window still exist.
    while (host.popTop()) {
    }
    WidgetTester::pump();
    AppLocalizations::setCurrent(nullptr);
  }

  GtkWidget* root() { return GTK_WIDGET(window.gobj()); }
  GtkWidget* named(const std::string& name) { return WidgetTester::findByName(root(), name); }
};

}  // namespace mensalo::test

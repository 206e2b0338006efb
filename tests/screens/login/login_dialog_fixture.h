#pragma once

#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>

#include "src/generated/i18n/app_localizations.h"
#include "src/provider/service_provider.h"
#include "src/screens/login/login_dialog.h"
#include "src/widgets/dialog_host.h"
#include "tests/services/auth/auth_fixture.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo::testing {

// A window whose page lies in the dialog layer below an installed service provider, with the
// authentication service of AuthFixture (in-process router, virtual clock) and the German
// catalogue; the public mail procedures answer publicAnswer, or wait while holdPublic is set.
class LoginDialogFixture : public AuthFixture {
 public:
  using AuthFixture::kCustomerPassword;

  LoginDialogFixture() {
    test::useTheme(Brightness::light);
    settings->languageCode = "de";
    service.publicCall = [this](const Environment&, const std::string& procedure,
                                const Json& kwargs) {
      publicCalls.push_back({procedure, kwargs});
      if (holdPublic) return heldPublic.future();
      return Future<Json>::ready(publicAnswer);
    };
    auto provider = std::make_shared<ServiceProvider>();
    provider->settings = settings;
    provider->tenant = Tenant::orv;
    provider->authenticationService = &service;
    ServiceProvider::install(frame, provider);
    page.set_name("page");
    host.add(page);
    frame.pack_start(host, true, true);
    window.add(frame);
    window.set_default_size(900, 760);
    window.show_all();
    test::WidgetTester::resize(window.gobj(), 900, 760);
  }

  ~LoginDialogFixture() override {
    while (host.openCount() > 0)
      host.popTop();
    run();
  }

  struct PublicCall {
    std::string procedure;
    Json kwargs;
  };

  // Lets the loop and the virtual clock run for ms.
  void run(std::int64_t ms = 50) { test::WidgetTester::pump(clock, ms); }

  Future<std::shared_ptr<User>> open(std::shared_ptr<User> user = nullptr, bool recovery = false) {
    auto result = LoginDialog::authenticateUserDialog(page, recovery, std::move(user));
    run();
    return result;
  }

  GtkWidget* root() { return GTK_WIDGET(window.gobj()); }
  GtkWidget* find(const std::string& name) { return test::WidgetTester::findByName(root(), name); }
  GtkWidget* findText(const std::string& text) {
    return test::WidgetTester::findByText(root(), text);
  }
  bool shown(const std::string& name) {
    GtkWidget* w = find(name);
    return w != nullptr && test::WidgetTester::isShown(w);
  }
  bool sensitive(const std::string& name) {
    GtkWidget* w = find(name);
    return w != nullptr && gtk_widget_is_sensitive(w);
  }
  void click(const std::string& name) {
    GtkWidget* w = find(name);
    ASSERT_NE(w, nullptr) << name;
    test::WidgetTester::click(w);
    run();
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
  std::string entryText(const std::string& name) {
    GtkWidget* w = find(name);
    return w != nullptr && GTK_IS_ENTRY(w) ? gtk_entry_get_text(GTK_ENTRY(w)) : "<none>";
  }
  // The text of a label, empty when it is missing or hidden.
  std::string labelText(const std::string& name) {
    GtkWidget* w = find(name);
    if (w == nullptr || !GTK_IS_LABEL(w) || !test::WidgetTester::isShown(w)) return {};
    return gtk_label_get_text(GTK_LABEL(w));
  }
  // The login dialog when it is the top dialog.
  LoginDialog* dialog() { return dynamic_cast<LoginDialog*>(host.topDialog()); }
  // The open alert's message, empty when none is open.
  std::string alertMessage() { return labelText("alert_dialog_message"); }
  void closeAlert() { click("alert_dialog_ok"); }

  test::ComponentTestInit gtk;
  ScopedAppLocalizations german{lookupAppLocalizations("de")};
  Gtk::Window window;
  Gtk::Box frame;
  DialogHost host;
  Gtk::Label page{"Login page"};
  std::vector<PublicCall> publicCalls;
  Json publicAnswer = Json{{"success", true}};
  bool holdPublic = false;
  Promise<Json> heldPublic;
};

}  // namespace mensalo::testing

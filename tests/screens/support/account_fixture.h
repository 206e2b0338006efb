#pragma once

#include <gdk/gdkkeysyms.h>

#include <memory>
#include <string>

#include "src/provider/service_provider.h"
#include "tests/screens/login/login_dialog_fixture.h"

namespace mensalo::testing {

using test::WidgetTester;

inline VCardName personName(std::optional<std::string> given, std::optional<std::string> surname) {
  VCardName name;
  name.givenName = std::move(given);
  name.surname = std::move(surname);
  return name;
}

// The login dialog's window (in-process router, virtual clock, German catalogue) with the
// settings store in the provider and the account procedures answered as the backend would.
class AccountFixture : public LoginDialogFixture {
 public:
  AccountFixture() {
    provider().settingsService = &settingsService;
    answer("update.caller.password", [](const Ctx&, Reply r) { r->result(); });
    answer("set.caller.upgrade.client.group", [](const Ctx&, Reply r) { r->result(); });
    answer("set.caller.order.confirmation.mail.settings", [](const Ctx&, Reply r) { r->result(); });
  }

  ServiceProvider& provider() { return *ServiceProvider::maybeOf(frame); }

  // The signed-in customer with a name on its client card.
  std::shared_ptr<User> namedCustomer(const std::string& given = "Mia",
                                      const std::string& surname = "Sommer") {
    auto user = signedInCustomer();
    VCard card;
    card.names.push_back(testing::personName(given, surname));
    user->client->vCard = card;
    settings->users = {user};
    return user;
  }

  // Puts a widget onto the page, below the provider and inside the dialog layer.
  template <typename W>
  W& place(W* widget) {
    // The page placed before goes: nothing of it may outlive the services of the test.
    if (Gtk::Widget* old = host.get_child()) {
      host.remove();
      if (old != &page) gtk_widget_destroy(old->gobj());
    }
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    box->pack_start(*Gtk::manage(widget), true, true);
    host.add(*box);
    box->show_all();
    run();
    return *widget;
  }

  // Focuses the control and presses Return, as a keyboard user does.
  void press(const std::string& name) {
    GtkWidget* w = find(name);
    ASSERT_NE(w, nullptr) << name;
    WidgetTester::activate(window.gobj());
    gtk_widget_grab_focus(w);
    WidgetTester::pressKey(window.gobj(), GDK_KEY_Return);
    run();
  }

  // Types into the entry and lets the loop run.
  void typeInto(const std::string& name, const std::string& text) { type(name, text); }
  std::string topName() {
    Gtk::Widget* top = host.topDialog();
    return top != nullptr ? std::string(top->get_name()) : std::string();
  }
};

}  // namespace mensalo::testing

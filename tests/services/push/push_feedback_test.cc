/*
 * Registers push tokens with feedback switched on and checks what the user then sees in a window:
 * an info text after success, the server's own message after a failure. The fixture answers the
 * backend call itself, and a flag flipped between two registrations decides which reply it gives.
 * The first dialog has to be closed before the second registration, or the open count would no
 * longer show a single dialog.
 */
#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "src/generated/i18n/app_localizations.h"
#include "src/services/push_service.h"
#include "src/widgets/dialog_host.h"
#include "tests/services/auth/auth_fixture.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo {
namespace {

using test::WidgetTester;

// The settings screen's place in a window, with the dialog layer above it.
struct Screen : test::ComponentTestInit {
  Gtk::Window window;
  DialogHost host;
  Gtk::Label page{"Einstellungen"};
  Screen() {
    host.add(page);
    window.add(host);
    window.set_default_size(800, 600);
    window.show_all();
    WidgetTester::resize(window.gobj(), 800, 600);
  }
  GtkWidget* root() { return GTK_WIDGET(window.gobj()); }
};

class PushFeedbackTest : public testing::AuthFixture {
 protected:
  PushFeedbackTest() {
    AppLocalizations::setCurrent(lookupAppLocalizations("de"));
    answer("notification.register", [this](const Ctx&, Reply r) {
      if (fail) {
        r->error("wamp.error.runtime_error", Json::array(),
                 {{"userMessage", "Push ist gerade nicht möglich."}});
      } else {
        r->result();
      }
    });
  }
  // Puts back the global choice of language, so the German texts do not reach tests that run
  // later.
  ~PushFeedbackTest() override { AppLocalizations::setCurrent(nullptr); }

  void registerWithFeedback(Screen& screen, const std::string& token) {
    auto done = push.handleNewToken(&screen.page, settings, token, true);
    WidgetTester::pump(clock, 500);
    // The future must be ready while the dialog is still open, since nothing has closed it by now.
    EXPECT_TRUE(done.isReady());
  }

  PushService push{service};
  bool fail = false;
};

TEST_F(PushFeedbackTest, RegistrationWithFeedbackShowsItsOutcome) {
  auto user = signedInCustomer();
  settings->setPushNotificationForUser(*user, true);
  Screen screen;
  registerWithFeedback(screen, "token-1");
  ASSERT_EQ(screen.host.openCount(), 1u);
  auto activated = lookupAppLocalizations("de")->service_push_info_message_activated();
  EXPECT_NE(WidgetTester::findByText(screen.root(), activated), nullptr);
  test::writeSettledPng(screen.root(), "push_activated_info");
  screen.host.popTop();
  WidgetTester::pump(clock, 500);

  fail = true;
  // A new token is needed: an unchanged registration is not sent again within the resend period,
  // so there would be no failure to show.
  registerWithFeedback(screen, "token-2");
  ASSERT_EQ(screen.host.openCount(), 1u);
  EXPECT_NE(WidgetTester::findByText(screen.root(), "Push ist gerade nicht möglich."), nullptr);
  test::writeSettledPng(screen.root(), "push_activation_error");
  screen.host.popTop();
  WidgetTester::pump(clock, 500);
}

}  // namespace
}  // namespace mensalo

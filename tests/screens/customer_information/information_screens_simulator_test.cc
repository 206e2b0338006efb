/*
 * Runs the invoice, feedback and imprint screens against a simulator over loopback, so requests
 * and replies pass through real sockets. Each test signs in a demo customer, opens a screen and
 * uses waitFor() to let sockets and window work until a state is reached. Results are checked on
 * the screen and behind it: the saved file, the sender of the last message, or the service's mode.
 */
#include <gtest/gtest.h>
#include <gtkmm/container.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>

#include <filesystem>

#include "src/screens/customer_information/chat_bubble.h"
#include "src/screens/customer_information/feedback_chat_screen.h"
#include "src/screens/customer_information/imprint_screen.h"
#include "src/screens/customer_information/invoice_screen.h"
#include "src/screens/customer_information/invoice_viewer_screen.h"
#include "tests/screens/customer_information/support/information_fixture.h"
#include "tests/services/features/simulator_fixture.h"

namespace mensalo::testing {
namespace {

using test::WidgetTester;

// The customer-information screens of a demo customer against the simulator over loopback.
class InformationSimulatorTest : public InformationScreenFixture<SimulatorFixture> {
 public:
  // Lets the sockets and the window run until the condition holds.
  bool waitFor(const std::function<bool()>& condition) {
    // The window is pumped before each check so that the condition sees current widgets. The
    // result is kept before settle(), and false means that the condition was not met.
    const bool held = pumpUntil(clock, [&] {
      WidgetTester::pump();
      return condition();
    });
    settle();
    return held;
  }
};

TEST_F(InformationSimulatorTest, OpensAnInvoiceShowsItsPagesAndSavesIt) {
  auto user = signIn("10001", "Mensa-Demo-1");
  auto& list = open(std::make_unique<InvoiceScreen>());
  // A list that finishes loading without invoices must fail here, because front() below needs an
  // element.
  ASSERT_TRUE(waitFor([&] { return !list.isLoading() && !list.shownInvoices().empty(); }));
  // Copied, so that the invoice does not depend on the list screen once the viewer is opened.
  const Invoice invoice = list.shownInvoices().front();
  WidgetTester::writePng(GTK_WIDGET(window), "invoice_screen_simulator");

  auto& viewer = open(std::make_unique<InvoiceViewerScreen>(invoice));
  ASSERT_TRUE(waitFor([&] { return !viewer.isLoading() && !viewer.pages().empty(); }));
  EXPECT_FALSE(viewer.errorMessage());
  EXPECT_FALSE(viewer.previewFailed());
  WidgetTester::writePng(GTK_WIDGET(window), "invoice_viewer_simulator");

  const std::filesystem::path target =
      std::filesystem::path(::testing::TempDir()) / "mensalo-simulator-invoice.pdf";
  // Removes what an earlier run may have left, so that the file found later must come from this
  // save; a missing file is no error.
  std::filesystem::remove(target);
  // The answer to the save dialog has to be in place before the click that asks for it.
  channels.onSuccess(embedding::channels::kFileSelector, "getSavePath", target.string());
  click("invoice_save_button");
  ASSERT_TRUE(waitFor([&] { return !viewer.isSaving(); }));
  ASSERT_TRUE(std::filesystem::exists(target));
  // Compares the size on disk with the bytes the viewer holds, which would reveal a file written
  // in part.
  EXPECT_EQ(std::filesystem::file_size(target), viewer.pdfBytes()->size());
  std::filesystem::remove(target);
}

TEST_F(InformationSimulatorTest, AMessageToTheServiceCentreGetsItsReply) {
  auto user = signIn("10001", "Mensa-Demo-1");
  unawaited(feedback.getCallerFeedback(nullptr));
  ASSERT_TRUE(waitFor([&] { return !feedback.isLoading && !feedback.feedbackList.empty(); }));
  // An open thread: one that takes messages.
  std::shared_ptr<Feedback> thread;
  // Takes the last thread that is not done and has an id.
  for (const auto& f : feedback.feedbackList)
    if (!f->done && f->id) thread = f;
  ASSERT_TRUE(thread);
  auto& chat = open(std::make_unique<FeedbackChatScreen>(thread), 900, 760);
  auto bubbleCount = [&] {
    auto* list = dynamic_cast<Gtk::Container*>(Glib::wrap(named("feedback_chat_messages")));
    std::size_t n = 0;
    // Without the list the count is 0. Children that are not chat bubbles are left out, as each
    // cast adds 0 or 1.
    if (list != nullptr) {
      for (Gtk::Widget* child : list->get_children())
        n += dynamic_cast<ChatBubble*>(child) != nullptr;
    }
    return n;
  };
  // The thread may already hold messages, so later counts are relative to this one: one more for
  // the own message, two more with the answer.
  const std::size_t before = bubbleCount();
  ASSERT_TRUE(chat.input());
  chat.input()->get_buffer()->set_text("Heute war der Nachtisch besonders gut.");
  click("feedback_chat_send");
  // The own message comes back from the service first, the input is empty.
  ASSERT_TRUE(waitFor([&] { return bubbleCount() == before + 1 && !chat.sending(); }));
  EXPECT_EQ(chat.inputText(), "");
  EXPECT_TRUE(textShown("Heute war der Nachtisch besonders gut."));
  // Then the service centre's answer.
  advance(3000);
  ASSERT_TRUE(waitFor([&] { return bubbleCount() == before + 2; }));
  const auto& messages = *chat.shownFeedback()->messages;
  // The last message must come from someone other than the signed-in user, so a second copy of the
  // own text would not pass as the answer.
  EXPECT_NE(messages.back().sender, user->username);
  WidgetTester::writePng(GTK_WIDGET(window), "feedback_chat_simulator");
}

TEST_F(InformationSimulatorTest, TheImprintSwitchesTheEnvironment) {
  // Every environment of this test is the simulator on loopback.
  service.environmentLookup = [](Tenant tenant, AppMode) {
    // The requested mode is ignored and the local environment returned, so the switch changes
    // service.mode() while the connections stay on loopback.
    return EnvironmentTenant::getEnvironment(tenant, AppMode::local);
  };
  auto user = signIn("10001", "Mensa-Demo-1");
  settings->users.push_back(user);
  auto& screen = open(std::make_unique<ImprintScreen>());
  GtkAdjustment* scroll =
      gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(named("content_screen_scroll_view")));
  gtk_adjustment_set_value(scroll, gtk_adjustment_get_upper(scroll));
  settle();
  // Ten taps on the version card open the dialog.
  for (int i = 0; i < 10; ++i) {
    WidgetTester::tap(named(ImprintScreen::kEnvironmentSelectorKey));
    settle();
  }
  ASSERT_TRUE(named("imprint_mode_dialog"));
  tap("imprint_mode_test");
  // Both are needed: the mode has to change and the progress has to be gone.
  ASSERT_TRUE(waitFor(
      [&] { return service.mode() == AppMode::test && !named("imprint_environment_switching"); }));
  // The new sign-in is waited for separately, and the status is tested first because it may be
  // unset.
  EXPECT_TRUE(waitFor([&] {
    return user->authenticationStatus &&
           user->authenticationStatus->loginState == LoginState::loggedIn;
  }));
  EXPECT_FALSE(textShown(texts->screen_imprint_dialog_mode_switch_error()));
  EXPECT_TRUE(WidgetTester::findByText(
      GTK_WIDGET(window),
      ImprintScreen::versionText(screen.appVersion(), "Build", texts->app_mode_name_test(),
                                 texts.get())));
  WidgetTester::writePng(GTK_WIDGET(window), "imprint_simulator_switched");
}

}  // namespace
}  // namespace mensalo::testing

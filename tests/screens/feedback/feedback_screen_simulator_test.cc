/*
 * Sends a message in an open thread against the simulator fixture and waits for two more bubbles,
 * first the user's own and then the reply. The thread comes from the loaded feedback list, and the
 * bubbles counted before sending are the base for both waits. Time is advanced only after the
 * first wait, so the own message is seen before the reply is due.
 */
#include <gtest/gtest.h>
#include <gtkmm/container.h>
#include <gtkmm/textview.h>

#include "src/screens/feedback/chat_bubble.h"
#include "src/screens/feedback/feedback_chat_screen.h"
#include "tests/screens/support/information_simulator_fixture.h"

namespace mensalo::testing {
namespace {

using test::WidgetTester;

TEST_F(InformationSimulatorTest, AMessageToTheServiceCentreGetsItsReply) {
  auto user = signIn("10001", "Mensa-Demo-1");
  unawaited(feedback.getCallerFeedback(nullptr));
  ASSERT_TRUE(waitFor([&] { return !feedback.isLoading && !feedback.feedbackList.empty(); }));
  // An open thread: one that takes messages.
  std::shared_ptr<Feedback> thread;
  // The last match wins. The id is required as well, so a thread that is not stored yet is passed
  // over.
  for (const auto& f : feedback.feedbackList)
    if (!f->done && f->id) thread = f;
  ASSERT_TRUE(thread);
  auto& chat = open(std::make_unique<FeedbackChatScreen>(thread), 900, 760);
  // Counts chat bubbles only, not the list's other children; a list that is not there counts as 0.
  auto bubbleCount = [&] {
    auto* list = dynamic_cast<Gtk::Container*>(Glib::wrap(named("feedback_chat_messages")));
    std::size_t n = 0;
    if (list != nullptr) {
      for (Gtk::Widget* child : list->get_children())
        n += dynamic_cast<ChatBubble*>(child) != nullptr;
    }
    return n;
  };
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
  EXPECT_NE(messages.back().sender, user->username);
  WidgetTester::writePng(GTK_WIDGET(window), "feedback_chat_simulator");
}

}  // namespace
}  // namespace mensalo::testing

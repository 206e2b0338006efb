#pragma once

#include <sigc++/connection.h>

#include <memory>
#include <string>
#include <vector>

#include "mensalo/async/broadcast.h"
#include "mensalo/async/future.h"
#include "src/models/feedback.h"
#include "src/screens/screen.h"

namespace Gtk {
class Box;
class ScrolledWindow;
class TextView;
}  // namespace Gtk

namespace mensalo {

class AuthenticationService;
class FeedbackService;

// The messages of one feedback thread over the dimmed chat background, with date chips between
// the days and, while the thread is open, the input bar. A thread that is new here is stored
// with its first message.
class FeedbackChatScreen : public Screen {
 public:
  static constexpr int kInputMaxLines = 20;

  // The thread object the service holds (never null), so merged messages reach the chat.
  explicit FeedbackChatScreen(std::shared_ptr<Feedback> feedback);
  ~FeedbackChatScreen() override;

  const std::shared_ptr<Feedback> feedback;

  // Sends the typed text: stores a new thread first, clears the input once the message was
  // taken; a failure keeps the text. Does nothing while a send is under way.
  Future<void> submit();

  // The thread on screen (a new thread becomes its stored form once saved).
  const std::shared_ptr<Feedback>& shownFeedback() const { return feedback_; }
  bool sending() const { return sending_; }
  Gtk::TextView* input() const { return input_; }
  std::string inputText() const;

 protected:
  void onAttached(ServiceProvider& provider) override;

 private:
  // `anew`: every row built again (another theme), else only the rows after those that show the
  // same.
  void rebuildMessages(bool anew = false);
  Gtk::Widget* buildInputBar();
  void scrollToBottomSoon();

  std::shared_ptr<Feedback> feedback_;
  FeedbackService* feedbackService_ = nullptr;
  AuthenticationService* authenticationService_ = nullptr;
  Subscription feedbacksSubscription_;
  bool sending_ = false;
  bool followBottom_ = true;
  Gtk::Box* messages_ = nullptr;
  // The rows of messages_, one per message: what it shows, its date chip and bubble.
  struct Row {
    std::string shown;
    std::vector<Gtk::Widget*> widgets;
  };
  std::vector<Row> rows_;
  Gtk::ScrolledWindow* scroller_ = nullptr;
  Gtk::TextView* input_ = nullptr;
  sigc::connection themeWatch_;
  sigc::connection extentWatch_;
  sigc::connection valueWatch_;
};

}  // namespace mensalo

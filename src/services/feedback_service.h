#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mensalo/async/broadcast.h"
#include "mensalo/async/future.h"
#include "src/models/feedback.h"

namespace Gtk {
class Widget;
}
namespace mensalo::wamp {
class Session;
class TopicSubscription;
}  // namespace mensalo::wamp

namespace mensalo {

class AuthenticationService;
class User;

// The loaded threads in display order. The threads are shared: a screen that holds one sees the
// changes the service merges into it.
using FeedbackList = std::vector<std::shared_ptr<Feedback>>;

// The signed-in customer's feedback threads, the topic tree offered for a new thread and the
// number of unread messages. Pushed messages are merged into the loaded threads. A change of
// profile empties the threads before anything of the new profile is shown.
class FeedbackService {
 public:
  static FeedbackService& instance();
  // Tests make their own; the program uses instance().
  explicit FeedbackService(AuthenticationService& authenticationService);
  ~FeedbackService();
  FeedbackService(const FeedbackService&) = delete;
  FeedbackService& operator=(const FeedbackService&) = delete;

  static std::string procedureGetCallerFeedbackUnreadMessageCount();
  static std::string procedureGetCallerFeedback();
  static std::string procedureGetCallerFeedbackTopics();
  static std::string procedureAddCallerFeedback();
  static std::string procedureAddCallerFeedbackMessage();
  static std::string procedureSetCallerFeedbackAsRead();
  static std::string topicAddedFeedbackMessage();

  // Each event is the thread list at the time of the emission, delivered afterwards.
  Stream<FeedbackList> feedbacks() { return feedbackController_.stream(); }
  // The unread count when it changed without a new thread list (a fetched count, a thread read).
  Stream<std::int64_t> unreadCountChanges() { return unreadCountController_.stream(); }

  // Follows the user's pushed messages and fetches the unread count. A failing subscription
  // fails the future and keeps the previous one.
  Future<void> refresh(std::shared_ptr<User> user);
  // Never fails: any failure gives 0.
  Future<std::int64_t> getCallerFeedbackUnreadMessageCount();
  // Reloads the threads; a failure is shown at the context (when it is still shown).
  Future<void> getCallerFeedback(Gtk::Widget* context);
  // The root topics, loaded once per environment.
  Future<std::vector<FeedbackTopic>> getCallerFeedbackTopics(Gtk::Widget* context);
  // Fails when the backend refuses; the count then stays.
  Future<void> setRead(std::string threadId);
  // A local thread with the rating and topic path, first in the list; not emitted, not sent.
  std::string addEmptyFeedback(std::int64_t rating, const std::vector<FeedbackTopic>& topicPath);
  // Stores a thread of the list with the backend; the stored thread, or none (the failure shown).
  Future<std::shared_ptr<Feedback>> addCallerFeedback(Gtk::Widget* context,
                                                      std::shared_ptr<Feedback> thread);
  // The message comes back through the pushed messages. True once the backend took it; false
  // when it was not sent (no session, or a failure, which is shown at the context).
  Future<bool> addCallerFeedbackMessage(Gtk::Widget* context, std::string threadId,
                                        std::string message);
  // The thread with the key, else a new blank one that is not in the list; never null.
  std::shared_ptr<Feedback> getFeedback(const std::string& key) const;

  // Whether a date chip goes before the message at index.
  static bool needsDateInfo(const std::vector<FeedbackMessage>& messages, std::size_t index);
  // The chip's text: "today", else the message's full date in the context's language.
  static std::string dateInfo(Gtk::Widget* context, const std::vector<FeedbackMessage>& messages,
                              std::size_t index);
  // The same for a language code without a widget.
  static std::string dateInfoIn(const std::string& languageCode,
                                const std::vector<FeedbackMessage>& messages, std::size_t index);

  FeedbackList feedbackList;
  std::vector<FeedbackTopic> topicList;
  std::int64_t unreadMessageCount = 0;
  bool isLoading = false;
  // A chat is on screen, showing the thread with chatOpenKey. Pushed messages are marked read
  // only for that thread.
  bool chatOpen = false;
  std::optional<std::string> chatOpenKey;

 private:
  void onAuthenticatedUser(const std::shared_ptr<User>& user);
  void resetEnvironment();
  void clearThreads();
  Future<void> merge(std::shared_ptr<User> user, Json thread);
  bool isCurrent(const std::shared_ptr<User>& user) const;
  std::string currentKey() const;
  std::shared_ptr<wamp::Session> currentSession() const;

  Broadcast<FeedbackList> feedbackController_;
  Broadcast<std::int64_t> unreadCountController_;
  AuthenticationService& authenticationService_;
  std::shared_ptr<wamp::TopicSubscription> messageSubscription_;
  Subscription messageListener_;
  // The profile whose threads the list holds.
  std::optional<std::string> listUser_;
  // Counts the environment switches and profile changes; work begun before one is dropped.
  std::uint64_t generation_ = 0;
  Subscription authenticatedUserListener_;
  Subscription modeListener_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace mensalo

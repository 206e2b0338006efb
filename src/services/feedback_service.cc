/*
 * Keeps a user's feedback threads, topics and unread count in step with the backend over the
 * user's WAMP session. A sign-in runs through onAuthenticatedUser to refresh, which subscribes to
 * the topic of added messages; a pushed thread then goes to merge. Loading, saving and merging
 * work on the same feedbackList and publish it on feedbackController_. A coroutine can resume
 * after the service is destroyed or the profile has changed, so members are touched after a wait
 * only once alive_ has been tested, and results tied to a profile are dropped when generation_ has
 * moved on.
 */
#include "src/services/feedback_service.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include <date/tz.h>

#include "mensalo/wamp/session.h"
#include "src/extensions/date_format.h"
#include "src/extensions/display_language.h"
#include "src/extensions/secure_random.h"
#include "src/extensions/text.h"
#include "src/extensions/tz_date_time_extension.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/type_error.h"
#include "src/models/user.h"
#include "src/services/authentication_service.h"
#include "src/services/no_session_error.h"
#include "src/services/state_error.h"
#include "src/services/tenant_procedure.h"
#include "src/services/util_service.h"
#include "src/services/widget_watch.h"

namespace mensalo {

namespace {

constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;

std::string keyOf(const User& user) {
  return user.username.value_or("");
}

// The backend's count as text ("3", also 3), read as a whole decimal number; none otherwise.
std::optional<std::int64_t> parseCount(const Json& value) {
  // A JSON string is taken without the quotes that dump would keep. Other values are read through
  // their JSON text, so 3.0 becomes "3.0" and is refused below because parsing stops at the dot.
  const std::string text = trimmed(value.is_string() ? value.get<std::string>() : value.dump());
  std::string_view digits = text;
  // from_chars accepts a minus sign but no plus sign, so "+3" is cut to "3" first.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  std::int64_t number = 0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size()) {
    return std::nullopt;
  }
  return number;
}

// The Berlin calendar day of an instant, as sys_days so that two of them can be compared and
// subtracted. An instant at 23:30 UTC already belongs to the next Berlin day.
date::sys_days berlinDay(std::int64_t ms) {
  auto local = TZDateTime::fromMillisecondsSinceEpoch(ms, berlinZone()).calendarDate();
  return date::sys_days(local);
}

// Calls the given text getter on the widget's localizations; without a widget or localizations the
// fallback is an empty string.
std::string fallbackOr(Gtk::Widget* context, std::string (AppLocalizations::*text)() const) {
  if (context == nullptr) return {};
  auto l10n = AppLocalizations::of(*context);
  return l10n ? ((*l10n).*text)() : std::string();
}

// Takes a watch instead of a widget because callers get here after a wait, during which the widget
// may have gone. When the watch yields null, nothing is shown.
void showFailure(const std::shared_ptr<WidgetWatch>& watch, std::exception_ptr error,
                 std::string (AppLocalizations::*fallback)() const) {
  Gtk::Widget* context = watched(watch);
  if (context == nullptr) return;
  UtilService::showWampErrorOrFallback(*context, std::move(error), fallbackOr(context, fallback));
}

}  // namespace

// Built on first use and not deleted, so references handed out stay valid until the process ends.
FeedbackService& FeedbackService::instance() {
  static auto* service = new FeedbackService(AuthenticationService::instance());
  return *service;
}

FeedbackService::FeedbackService(AuthenticationService& authenticationService)
    : authenticationService_(authenticationService) {
  // The listeners hold only a weak reference: it expires with the service, and they check it
  // before they use this.
  std::weak_ptr<bool> alive = alive_;
  authenticatedUserListener_ = authenticationService_.onAuthenticatedUser().listen(
      [this, alive](const std::shared_ptr<User>& user) {
        if (!alive.expired() && user) onAuthenticatedUser(user);
      });
  modeListener_ = authenticationService_.onModeChange().listen([this, alive](AppMode) {
    if (!alive.expired()) resetEnvironment();
  });
  // A user who is already signed in when the service is built is taken over here directly.
  if (auto user = authenticationService_.currentUser) onAuthenticatedUser(user);
}

FeedbackService::~FeedbackService() = default;

// Each getter builds its name anew through tenantProcedure at every call; nothing is cached here.
#define MENSALO_PROCEDURE(getter, name)   \
  std::string FeedbackService::getter() { \
    return tenantProcedure(name);         \
  }
MENSALO_PROCEDURE(procedureGetCallerFeedbackUnreadMessageCount,
                  "get.caller.feedback.unread.message.count")
MENSALO_PROCEDURE(procedureGetCallerFeedback, "get.caller.feedback")
MENSALO_PROCEDURE(procedureGetCallerFeedbackTopics, "get.caller.feedback.topics")
MENSALO_PROCEDURE(procedureAddCallerFeedback, "add.caller.feedback")
MENSALO_PROCEDURE(procedureAddCallerFeedbackMessage, "add.caller.feedback.message")
MENSALO_PROCEDURE(procedureSetCallerFeedbackAsRead, "set.caller.feedback.as.read")
MENSALO_PROCEDURE(topicAddedFeedbackMessage, "added.feedback.message")
#undef MENSALO_PROCEDURE

void FeedbackService::onAuthenticatedUser(const std::shared_ptr<User>& user) {
  // Users are compared by username, so a repeated sign-in of the same user keeps the threads and
  // only subscribes again. clearThreads has to come before refresh, because refresh captures
  // generation_ and would otherwise take itself for outdated.
  const std::string key = keyOf(*user);
  if (listUser_ && *listUser_ != key) clearThreads();
  listUser_ = key;
  refresh(user).then([](const Future<void>&) {});  // a failed subscription keeps the old one
}

// Drops what belongs to one profile but keeps topicList and the chat state, which only
// resetEnvironment clears.
void FeedbackService::clearThreads() {
  // Nothing of the previous profile may be merged or shown from here on.
  ++generation_;
  messageListener_.cancel();
  // The member is moved out first, so it is already null while the unsubscribe, whose outcome
  // nobody waits for, is under way.
  if (auto subscription = std::move(messageSubscription_)) unawaited(subscription->unsubscribe());
  messageSubscription_.reset();
  feedbackList.clear();
  unreadMessageCount = 0;
  feedbackController_.add({});
}

// Runs on a change of mode. Raising generation_ first makes loads still waiting for a reply
// discard it instead of filling the emptied lists.
void FeedbackService::resetEnvironment() {
  ++generation_;
  feedbackList.clear();
  topicList.clear();
  unreadMessageCount = 0;
  isLoading = false;
  chatOpen = false;
  chatOpenKey.reset();
  // With no list owner, the next sign-in skips clearThreads, as nothing is left to clear.
  listUser_.reset();
  feedbackController_.add({});
  messageListener_.cancel();
  if (auto subscription = std::move(messageSubscription_)) unawaited(subscription->unsubscribe());
  messageSubscription_.reset();
}

// While nobody is signed in, any user counts as current. Once there is a current user, a null user
// or another username does not.
bool FeedbackService::isCurrent(const std::shared_ptr<User>& user) const {
  const auto& current = authenticationService_.currentUser;
  return !current || (user && keyOf(*current) == keyOf(*user));
}

// Null both without a user and for a user without a session, so callers have one test for being
// offline.
std::shared_ptr<wamp::Session> FeedbackService::currentSession() const {
  const auto& current = authenticationService_.currentUser;
  return current ? current->session : nullptr;
}

std::string FeedbackService::currentKey() const {
  const auto& current = authenticationService_.currentUser;
  return current ? keyOf(*current) : std::string();
}

// Subscribes before it touches the old subscription, so an exception from subscribe leaves the old
// one working. For a user without a session the new subscription stays null, and the old one is
// still removed below.
Future<void> FeedbackService::refresh(std::shared_ptr<User> user) {
  if (!user) co_return;
  std::weak_ptr<bool> alive = alive_;
  const std::uint64_t generation = generation_;
  std::shared_ptr<wamp::TopicSubscription> subscription;
  if (auto session = user->session) {
    subscription = co_await session->subscribe(topicAddedFeedbackMessage());
  }
  if (alive.expired()) co_return;
  if (generation != generation_ || !isCurrent(user)) {
    // A later profile or environment took over meanwhile.
    if (subscription) unawaited(subscription->unsubscribe());
    co_return;
  }
  // The old listener goes before the new one is attached, so one push is not merged twice.
  messageListener_.cancel();
  if (auto previous = std::move(messageSubscription_)) unawaited(previous->unsubscribe());
  messageSubscription_ = subscription;
  if (subscription) {
    // The user is captured so that merge can tell whose subscription delivered the event, even
    // after another profile has signed in.
    messageListener_ = subscription->events().listen([this, alive, user](const wamp::Event& e) {
      if (alive.expired() || !e.args.is_array() || e.args.empty() || !e.args[0].is_object()) {
        return;
      }
      merge(user, e.args[0]).then([](const Future<void>&) {});
    });
  }
  std::int64_t count = co_await getCallerFeedbackUnreadMessageCount();
  // An unchanged count is not announced: 2 after 2 stays silent, 3 after 2 is sent.
  if (alive.expired() || generation != generation_ || count == unreadMessageCount) co_return;
  unreadMessageCount = count;
  unreadCountController_.add(count);
}

// Does not store the count; the caller does that after its own generation check. Being offline, an
// empty reply and an unreadable number all give 0.
Future<std::int64_t> FeedbackService::getCallerFeedbackUnreadMessageCount() {
  std::weak_ptr<bool> alive = alive_;
  isLoading = true;
  std::int64_t count = 0;
  try {
    std::shared_ptr<wamp::Session> session = currentSession();
    if (session) {
      wamp::CallResult result =
          co_await session->call(procedureGetCallerFeedbackUnreadMessageCount(), nullptr, nullptr);
      if (result.args.is_array() && !result.args.empty() && !result.args[0].is_null()) {
        count = parseCount(result.args[0]).value_or(0);
      }
    }
  } catch (...) {
    count = 0;  // the count is a hint; a failure shows none
  }
  // The service may have been destroyed during the call. Only this member write needs the check,
  // since count lives in the coroutine.
  if (!alive.expired()) isLoading = false;
  co_return count;
}

// The user is captured before the call so that the reply can be matched against whoever is current
// when it arrives. The widget is watched from the start for the same reason: it may not outlive
// the wait.
Future<void> FeedbackService::getCallerFeedback(Gtk::Widget* context) {
  std::weak_ptr<bool> alive = alive_;
  auto watch = watchOf(context);
  const std::uint64_t generation = generation_;
  auto user = authenticationService_.currentUser;
  isLoading = true;
  try {
    std::shared_ptr<wamp::Session> session = user ? user->session : nullptr;
    if (session) {
      Json kwargs = {{"offset", 0}};
      wamp::CallResult result =
          co_await session->call(procedureGetCallerFeedback(), nullptr, kwargs);
      if (alive.expired()) co_return;
      // A reply for a profile or environment that has been left is not shown.
      if (generation == generation_ && isCurrent(user) && result.args.is_array() &&
          !result.args.empty() && result.args[0].is_object()) {
        // Threads are collected apart and moved into feedbackList only after the last one has
        // parsed, so an exception halfway changes nothing.
        FeedbackList loaded;
        loaded.reserve(result.args.size());
        for (const Json& map : result.args) {
          // One unreadable thread fails the load: the list shown stays as it was.
          if (!map.is_object()) throw TypeError("A feedback thread must be a map");
          loaded.push_back(std::make_shared<Feedback>(Feedback::fromMap(map)));
        }
        feedbackList = std::move(loaded);
        std::int64_t count = co_await getCallerFeedbackUnreadMessageCount();
        if (alive.expired()) co_return;
        if (generation == generation_) unreadMessageCount = count;
      }
    }
  } catch (...) {
    if (alive.expired()) co_return;
    showFailure(watch, std::current_exception(),
                &AppLocalizations::service_feedback_error_message_load_feedbacks);
  }
  // Reached without a session, after a failure and after a dropped reply too; listeners then get
  // the list as it stands.
  feedbackController_.add(feedbackList);
  isLoading = false;
}

// Topics are fetched once and then served from topicList until resetEnvironment empties it. After
// a failure the list is still empty, so the next call tries again.
Future<std::vector<FeedbackTopic>> FeedbackService::getCallerFeedbackTopics(Gtk::Widget* context) {
  std::weak_ptr<bool> alive = alive_;
  auto watch = watchOf(context);
  if (topicList.empty()) {
    const std::uint64_t generation = generation_;
    try {
      std::shared_ptr<wamp::Session> session = currentSession();
      if (session) {
        wamp::CallResult result =
            co_await session->call(procedureGetCallerFeedbackTopics(), nullptr, nullptr);
        if (alive.expired()) co_return std::vector<FeedbackTopic>{};
        // topicList is tested a second time because a parallel call may have filled it during the
        // wait.
        if (generation == generation_ && topicList.empty() && result.args.is_array() &&
            !result.args.empty() && result.args[0].is_object()) {
          std::vector<FeedbackTopic> loaded;
          for (const Json& map : result.args) {
            if (!map.is_object()) throw TypeError("A feedback topic must be a map");
            loaded.push_back(FeedbackTopic::fromMap(map));
          }
          topicList = std::move(loaded);
        }
      }
    } catch (...) {
      if (alive.expired()) co_return std::vector<FeedbackTopic>{};
      showFailure(watch, std::current_exception(),
                  &AppLocalizations::service_feedback_error_message_load_feedback_topics);
    }
  }
  co_return topicList;
}

// There is no try block here: a failed call passes its exception to the awaiting caller, and the
// count below is not lowered.
Future<void> FeedbackService::setRead(std::string threadId) {
  std::weak_ptr<bool> alive = alive_;
  std::shared_ptr<wamp::Session> session = currentSession();
  if (session) {
    Json kwargs = {{"id", threadId}};
    co_await session->call(procedureSetCallerFeedbackAsRead(), nullptr, kwargs);
  }
  if (alive.expired()) co_return;
  // The count drops by one without asking the backend and stops at zero: 3 becomes 2, 0 stays 0.
  unreadMessageCount = std::max<std::int64_t>(unreadMessageCount - 1, 0);
  unreadCountController_.add(unreadMessageCount);
}

// Creates a thread that exists only in feedbackList until addCallerFeedback stores it. The
// returned key finds it again through getFeedback; the random number is redrawn while a listed
// thread already has it.
std::string FeedbackService::addEmptyFeedback(std::int64_t rating,
                                              const std::vector<FeedbackTopic>& topicPath) {
  auto taken = [this](const std::string& key) {
    return std::any_of(feedbackList.begin(), feedbackList.end(),
                       [&](const auto& f) { return f->key == key; });
  };
  std::string key;
  do {
    key = std::to_string(secureRandomUpTo(999'999'999));
  } while (taken(key));
  auto thread = std::make_shared<Feedback>();
  thread->key = key;
  thread->rating = rating;
  std::vector<std::string> names, ids;
  for (const auto& topic : topicPath) {
    // A missing name or id becomes an empty string, so both vectors stay equally long and the same
    // index means the same topic.
    names.push_back(topic.name.value_or(""));
    ids.push_back(topic.id.value_or(""));
  }
  thread->topics = std::move(names);
  thread->topicIds = std::move(ids);
  feedbackList.insert(feedbackList.begin(), std::move(thread));
  return key;
}

// Returns the stored thread, or null when nothing was stored or the reply came too late. The
// exceptions thrown inside the try block end in the same message as a failed call.
Future<std::shared_ptr<Feedback>> FeedbackService::addCallerFeedback(
    Gtk::Widget* context, std::shared_ptr<Feedback> thread) {
  std::weak_ptr<bool> alive = alive_;
  auto watch = watchOf(context);
  const std::uint64_t generation = generation_;
  isLoading = true;
  try {
    if (!thread) throw StateError("No thread to save");
    std::shared_ptr<wamp::Session> session = currentSession();
    // Without a connection the thread cannot be stored: that is a failure the person is told of.
    if (!session) throw NoSessionError();
    Json kwargs = {{"model", thread->toMap()}};
    wamp::CallResult result = co_await session->call(procedureAddCallerFeedback(), nullptr, kwargs);
    if (alive.expired()) co_return nullptr;
    if (result.args.is_array() && !result.args.empty() && result.args[0].is_object()) {
      if (generation != generation_) co_return nullptr;  // the list belongs to another profile
      // Searches for the very object, not for an equal key. A reload during the call replaces all
      // objects in the list, and the thread is then not found.
      auto it = std::find(feedbackList.begin(), feedbackList.end(), thread);
      if (it == feedbackList.end()) throw StateError("The thread is no longer in the list");
      // The reply replaces the object in the list, so the caller has to go on with the returned
      // pointer; the one passed in is no longer listed.
      auto stored = std::make_shared<Feedback>(Feedback::fromMap(result.args[0]));
      *it = stored;
      feedbackController_.add(feedbackList);
      isLoading = false;
      co_return stored;
    }
    // A reply without a thread map leaves the list alone: only the unread count is renewed, and
    // the result is null.
    std::int64_t count = co_await getCallerFeedbackUnreadMessageCount();
    if (alive.expired()) co_return nullptr;
    if (generation == generation_) unreadMessageCount = count;
  } catch (...) {
    if (alive.expired()) co_return nullptr;
    showFailure(watch, std::current_exception(),
                &AppLocalizations::service_feedback_error_message_save_feedback);
  }
  feedbackController_.add(feedbackList);
  isLoading = false;
  co_return nullptr;
}

// True means that the call completed. The message is not added to feedbackList here; merge does
// that for messages arriving on the subscription.
Future<bool> FeedbackService::addCallerFeedbackMessage(Gtk::Widget* context, std::string threadId,
                                                       std::string message) {
  std::weak_ptr<bool> alive = alive_;
  auto watch = watchOf(context);
  try {
    std::shared_ptr<wamp::Session> session = currentSession();
    // Without a connection the message is not sent: that is a failure the person is told of.
    if (!session) throw NoSessionError();
    Json kwargs = {{"id", threadId}, {"message", message}};
    co_await session->call(procedureAddCallerFeedbackMessage(), nullptr, kwargs);
    co_return true;
  } catch (...) {
    if (alive.expired()) co_return false;
    showFailure(watch, std::current_exception(),
                &AppLocalizations::service_feedback_error_message_add_feedback);
  }
  co_return false;
}

// The map is taken by value because the coroutine may outlive the event that carried it.
Future<void> FeedbackService::merge(std::shared_ptr<User> user, Json map) {
  std::weak_ptr<bool> alive = alive_;
  const std::uint64_t generation = generation_;
  // A push on the session of a profile that is no longer current is not merged.
  if (!isCurrent(user)) co_return;
  auto incoming = std::make_shared<Feedback>(Feedback::fromMap(map));
  auto found = std::find_if(feedbackList.begin(), feedbackList.end(),
                            [&](const auto& f) { return f->key == incoming->key; });
  if (found == feedbackList.end()) {
    feedbackList.insert(feedbackList.begin(), incoming);
  } else {
    // From here on only this pointer is used: setRead below can suspend, and a reload in that time
    // would invalidate the iterator found.
    std::shared_ptr<Feedback> stored = *found;
    if (!stored->messages) stored->messages.emplace();
    const std::vector<FeedbackMessage> pushed =
        incoming->messages.value_or(std::vector<FeedbackMessage>{});
    for (const FeedbackMessage& message : pushed) {
      auto& messages = *stored->messages;
      // The sending time identifies a message within its thread. A match only takes over a read
      // time, so a repeated push adds no duplicate; a message without a sending time is always
      // appended.
      auto same =
          message.sendAt
              ? std::find_if(messages.begin(), messages.end(),
                             [&](const FeedbackMessage& m) { return m.sendAt == message.sendAt; })
              : messages.end();
      if (same != messages.end()) {
        if (message.readAt) same->readAt = message.readAt;
        continue;
      }
      messages.push_back(message);
      const bool unread = !message.readAt || *message.readAt <= 0;
      // Only the thread whose chat is open is read by the user.
      const bool shownInChat = chatOpen && chatOpenKey && stored->key == chatOpenKey;
      // The user's own messages are not reported as read. A failing setRead ends the merge here,
      // and refresh ignores that failure.
      if (shownInChat && unread && message.sender != currentKey() && incoming->id) {
        co_await setRead(*incoming->id);
        if (alive.expired() || generation != generation_) co_return;
      }
    }
    Json update = incoming->toMap();
    // The messages were merged one by one above, so they are taken out of the update for the
    // remaining fields.
    update.erase("messages");
    stored->updateFromMap(update);
  }
  // The backend's count replaces whatever setRead has subtracted locally.
  std::int64_t count = co_await getCallerFeedbackUnreadMessageCount();
  if (alive.expired() || generation != generation_) co_return;
  unreadMessageCount = count;
  feedbackController_.add(feedbackList);
}

// Never returns null: for an unknown key the caller gets a new empty thread that is not in
// feedbackList, so changes to it do not reach the list.
std::shared_ptr<Feedback> FeedbackService::getFeedback(const std::string& key) const {
  for (const auto& thread : feedbackList) {
    if (thread->key == key) return thread;
  }
  return std::make_shared<Feedback>();
}

// Decides whether a date heading stands above a message; one without a sending time gets none.
bool FeedbackService::needsDateInfo(const std::vector<FeedbackMessage>& messages,
                                    std::size_t index) {
  if (index >= messages.size() || !messages[index].sendAt) return false;
  const std::int64_t sendAt = *messages[index].sendAt;
  // The first message is judged by elapsed time in whole blocks of 24 hours: 23 hours ago gives 0
  // and no heading, 25 hours ago gives 1 and a heading.
  if (index == 0) return (Scheduler::current().now() - sendAt) / kDayMs >= 1;
  const auto& previous = messages[index - 1].sendAt;
  if (!previous) return true;
  // Later messages are compared by calendar day: 23:59 followed by 00:01 gets a heading although
  // only two minutes passed. A message dated before its predecessor gets none.
  return berlinDay(sendAt) > berlinDay(*previous);
}

// Without a widget the general display language is used instead of the widget's own.
std::string FeedbackService::dateInfo(Gtk::Widget* context,
                                      const std::vector<FeedbackMessage>& messages,
                                      std::size_t index) {
  return dateInfoIn(context != nullptr ? displayLanguageOf(*context) : displayLanguage(), messages,
                    index);
}

std::string FeedbackService::dateInfoIn(const std::string& languageCode,
                                        const std::vector<FeedbackMessage>& messages,
                                        std::size_t index) {
  if (index >= messages.size() || !messages[index].sendAt) return {};
  const std::int64_t sendAt = *messages[index].sendAt;
  // Calendar days in Berlin, so a day of 23 or 25 hours counts as one.
  auto days = (berlinDay(Scheduler::current().now()) - berlinDay(sendAt)).count();
  if (days == 0) {
    std::shared_ptr<const AppLocalizations> l10n;
    // An unsupported language leaves l10n null, which selects the German word below instead of
    // failing the call.
    try {
      l10n = lookupAppLocalizations(languageCode);
    } catch (const UnsupportedLocaleError&) {
    }
    return l10n ? l10n->service_feedback_label_today() : "heute";
  }
  return formatDateSkeleton(sendAt, berlinZone(), "yMMMMd", languageCode);
}

}  // namespace mensalo

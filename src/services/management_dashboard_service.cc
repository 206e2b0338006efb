/*
 * Calls the reporting procedure on the signed-in user's WAMP session and, for a watched request,
 * follows the calculation until its final figures can be fetched. load() is a single
 * loadDashboard() call, while watch() wraps a WatchRequest that starts once its stream has a
 * listener. The request subscribes to its own topic before it makes the call, because a record
 * published earlier would be missed. It then delivers the reply, passes progress records through
 * accept() and lets finish() reload the figures when nothing is pending. User, session or listener
 * may change during a wait, so the continuations look at over() and sameUser() before they go on.
 */
#include "src/services/management_dashboard_service.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "mensalo/async/timeout.h"
#include "mensalo/wamp/session.h"
#include "src/extensions/secure_random.h"
#include "src/models/format_exception.h"
#include "src/models/user.h"
#include "src/services/authentication_service.h"
#include "src/services/state_error.h"
#include "src/services/tenant_procedure.h"

namespace mensalo {

namespace {

struct DashboardQuery {
  std::optional<std::string> costCenterId;
  std::optional<date::year_month_day> from;
  std::optional<date::year_month_day> to;
  bool ignoreWeekends = false;
};

Future<ManagementDashboardData> loadDashboard(AuthenticationService& auth, DashboardQuery query,
                                              bool refresh, std::optional<std::string> progressId) {
  std::shared_ptr<User> user = auth.currentUser;
  std::shared_ptr<wamp::Session> session = user ? user->session : nullptr;
  if (!session || !session->isConnected()) throw StateError("No authenticated session");

  Json kwargs = Json::object();
  // A missing bound or cost center is left out of the arguments instead of being sent as null.
  if (query.from) kwargs["from"] = ManagementDashboardService::dateText(*query.from);
  if (query.to) kwargs["to"] = ManagementDashboardService::dateText(*query.to);
  if (query.costCenterId) kwargs["costCenterId"] = *query.costCenterId;
  kwargs["ignoreWeekends"] = query.ignoreWeekends;
  kwargs["refresh"] = refresh;
  kwargs["allowPartial"] = true;
  if (progressId) kwargs["progressId"] = *progressId;

  wamp::CallResult result = co_await withTimeout(
      session->call(ManagementDashboardService::procedureGetManagementDashboard(), nullptr, kwargs),
      ManagementDashboardService::kCallTimeoutMs);
  // Figures asked for one profile are never handed to another.
  if (auth.currentUser != user || user->session != session) {
    // Pointers are compared, so a reconnect that gave the same user a new session counts as a
    // change too.
    throw StateError("Authenticated user changed");
  }
  if (result.args.is_array() && !result.args.empty() && result.args[0].is_object()) {
    co_return ManagementDashboardData::fromMap(result.args[0]);
  }
  throw FormatException("Missing dashboard response");
}

// Wraps an error without throwing it, for callbacks that have no coroutine around them to catch
// it. The template keeps the concrete type, so a listener can still tell a TimeoutError from a
// StateError.
template <typename E>
std::exception_ptr errorOf(E error) {
  return std::make_exception_ptr(std::move(error));
}

// One watched reporting request, from its listener to its end. Every continuation checks that
// the request still runs and still belongs to the user it was made for before it delivers.
class WatchRequest : public std::enable_shared_from_this<WatchRequest> {
 public:
  using Update = ManagementDashboardUpdate;

  // User and session are taken when watch() is called, not when listening starts; if they change
  // in between, run() refuses to begin. session_ is initialized from user_, so user_ has to stay
  // declared before it.
  WatchRequest(AuthenticationService& auth, DashboardQuery query, bool refresh)
      : auth_(auth),
        query_(std::move(query)),
        refresh_(refresh),
        user_(auth.currentUser),
        session_(user_ ? user_->session : nullptr),
        requestId_(secureUuidV4()) {}

  Subscription listen(StreamListener<Update> listener) {
    if (listened_) throw StateError("Stream has already been listened to");
    listened_ = true;
    listener_ = std::move(listener);
    unawaited(start());
    // The subscription holds the request strongly, while timer and event callbacks hold it weakly,
    // so that they alone never keep it alive.
    auto self = shared_from_this();
    return Subscription([self]() { self->cancel(); });
  }

 private:
  bool sameUser() const {
    return user_ && auth_.currentUser == user_ && user_->session == session_;
  }
  // ended_ is set as soon as the end is decided, cancelled_ when the listener leaves or has been
  // told of the end.
  bool over() const { return cancelled_ || ended_; }

  void deliver(Update update) {
    if (over()) return;
    std::weak_ptr<WatchRequest> weak = weak_from_this();
    Scheduler::current().post([weak, update = std::move(update)]() {
      auto self = weak.lock();
      // Only cancelled_ is tested here, not ended_: finish() delivers the figures and ends the
      // stream in the same step, and those queued figures must still arrive.
      if (!self || self->cancelled_ || !self->listener_.onData) return;
      self->listener_.onData(update);
    });
  }

  // Ends the stream, after one error item when there is an error.
  void end(std::exception_ptr error) {
    // The first end wins; a later error or a second end is ignored.
    if (over()) return;
    ended_ = true;
    timer_.cancel();
    // Held strongly, unlike in deliver(), so the end is still reported when nothing else keeps the
    // request.
    auto self = shared_from_this();
    Scheduler::current().post([self, error]() {
      if (self->cancelled_) return;
      if (error && self->listener_.onError) self->listener_.onError(error);
      // Tested again because the onError handler may itself have cancelled the subscription.
      if (!self->cancelled_ && self->listener_.onDone) self->listener_.onDone();
      // A delivered end is handled as a cancellation: the topic and both listeners go.
      self->cancel();
    });
  }

  void fail(std::exception_ptr error) { end(std::move(error)); }

  void cancel() {
    if (cancelled_) return;
    // Set before the topic is released, so that its closing is not reported as a failure.
    cancelled_ = true;
    timer_.cancel();
    unawaited(releaseSubscription());
    eventsListener_.cancel();
    authListener_.cancel();
  }

  Future<void> releaseSubscription() {
    auto self = shared_from_this();
    // Moved out before the first wait: cancel(), start() and a late confirmation may all come
    // here, and only the first finds something to unsubscribe.
    std::shared_ptr<wamp::TopicSubscription> subscription = std::move(subscription_);
    subscription_.reset();
    if (!subscription) co_return;
    if (session_ && session_->isConnected()) {
      try {
        co_await withTimeout(subscription->unsubscribe(),
                             ManagementDashboardService::kUnsubscribeTimeoutMs);
      } catch (...) {
        // Releasing is best effort: the topic dies with the session anyway.
      }
    }
  }

  Future<void> start() {
    auto self = shared_from_this();
    try {
      co_await run();
    } catch (...) {
      fail(std::current_exception());
    }
    // Covers a request that was cancelled or ended while run() was waiting.
    if (over()) co_await releaseSubscription();
  }

  Future<void> run() {
    auto self = shared_from_this();
    std::weak_ptr<WatchRequest> weak = self;
    if (!session_ || !session_->isConnected() || !sameUser()) {
      throw StateError("No authenticated session");
    }
    // Installed before the first wait, so a change of user during the subscribing already ends the
    // request.
    authListener_ = auth_.onAuthenticatedUser().listen([weak](const std::shared_ptr<User>&) {
      auto r = weak.lock();
      if (r && !r->sameUser()) r->fail(errorOf(StateError("Authenticated user changed")));
    });

    auto subscribing = session_->subscribe(ManagementDashboardService::topicProgress(requestId_));
    // Registered before the time limit's own continuation, so a confirmation is stored before
    // the request goes on, and a late one (after a time-out or cancel) is released at once.
    subscribing.then([weak](const Future<std::shared_ptr<wamp::TopicSubscription>>& done) {
      if (!done.hasValue() || !done.value()) return;
      auto subscription = done.value();
      auto r = weak.lock();
      if (!r) {
        // The request is gone, so nobody else could release this topic.
        unawaited(subscription->unsubscribe());
        return;
      }
      r->subscription_ = subscription;
      if (r->over()) unawaited(r->releaseSubscription());
    });
    auto subscription =
        co_await withTimeout(subscribing, ManagementDashboardService::kCallTimeoutMs);
    if (over()) co_return;
    if (!sameUser()) throw StateError("Authenticated user changed");
    if (!subscription) throw StateError("Reporting subscription missing");

    subscription->revoked().then([weak](const Future<void>& revoked) {
      auto r = weak.lock();
      if (!r || r->cancelled_) return;
      r->fail(revoked.hasError() ? revoked.error()
                                 : errorOf(StateError("Reporting subscription revoked")));
    });
    eventsListener_ = subscription->events().listen(
        [weak](const wamp::Event& event) {
          if (auto r = weak.lock()) r->onEvent(event);
        },
        [weak](std::exception_ptr error) {
          if (auto r = weak.lock()) r->fail(error);
        },
        [weak]() {
          auto r = weak.lock();
          // Once finish() has begun, no further record is needed and a closed event stream is no
          // error.
          if (r && !r->finishing_) r->fail(errorOf(StateError("Reporting subscription closed")));
        });

    // Records may arrive during this wait. accept() delivers them at once, but finish() holds back
    // until the first reply is out.
    ManagementDashboardData reply = co_await loadDashboard(auth_, query_, refresh_, requestId_);
    if (over() || !sameUser()) co_return;
    // Must be set before initialEmitted_, since finish() reads data_ as soon as that flag allows
    // it.
    data_ = reply;
    deliver(Update{reply, std::nullopt});
    initialEmitted_ = true;
    // The reply's record takes the same path as those of the topic: if the topic already brought
    // sequence 5, a reply holding 4 adds nothing.
    if (reply.progress) accept(*reply.progress);

    // No accepted record means either finished figures (not stale) or a stale reply whose progress
    // cannot be followed, which is an error. With work pending, the request waits for the topic.
    if (!progress_ || progress_->pending > 0) {
      if (!reply.stale && !progress_) {
        end(nullptr);  // nothing is being calculated
      } else if (!reply.progress && !progress_) {
        fail(errorOf(StateError("Backend does not provide reporting progress")));
      } else {
        armTimeout();
      }
    } else {
      // Needed when the record with nothing pending came over the topic before the reply: finish()
      // turned it away then and no further record may follow. If accept() has just started
      // finish(), this call returns at once.
      co_await finish();
    }
  }

  void onEvent(const wamp::Event& event) {
    try {
      if (!event.args.is_array() || event.args.empty() || !event.args[0].is_object()) return;
      const Json& map = event.args[0];
      auto id = map.find("requestId");
      // Records of other requests are skipped, whereas an unreadable record of this one fails the
      // stream.
      if (id == map.end() || !id->is_string() || id->get<std::string>() != requestId_) return;
      accept(ManagementDashboardProgress::fromMap(map));
    } catch (...) {
      fail(std::current_exception());
    }
  }

  void accept(const ManagementDashboardProgress& record) {
    if (over() || !sameUser() || record.requestId != requestId_) return;
    // Starting from -1 lets a first record with sequence 0 through.
    std::int64_t last = progress_ ? progress_->sequence : -1;
    if (record.sequence <= last) return;  // repeated or late
    progress_ = record;
    deliver(Update{std::nullopt, record});
    // Each newer record starts the inactivity time afresh. This comes before finish(), which
    // cancels the timer when the calculation is done.
    armTimeout();
    unawaited(finish());
  }

  void armTimeout() {
    std::weak_ptr<WatchRequest> weak = weak_from_this();
    timer_.start(ManagementDashboardService::kInactivityTimeoutMs, [weak]() {
      if (auto r = weak.lock()) r->fail(errorOf(TimeoutError("Reporting progress interrupted")));
    });
  }

  Future<void> finish() {
    auto self = shared_from_this();
    // Runs after each accepted record and once after the first reply, but gets past this line a
    // single time: finishing_ is never reset.
    if (!initialEmitted_ || !progress_ || progress_->pending != 0 || finishing_ || over()) {
      co_return;
    }
    finishing_ = true;
    timer_.cancel();
    try {
      const ManagementDashboardData& first = *data_;
      // Equal sequences show that no record came after the reply. With a reply at sequence 7 and
      // nothing pending, the stream ends here; had the topic brought 8, the figures would be
      // reloaded.
      if (!first.stale && first.progress && first.progress->pending == 0 &&
          first.progress->sequence == progress_->sequence) {
        end(nullptr);  // the first reply already holds the final figures
        co_return;
      }
      DashboardQuery reload = query_;
      // The first reply's period, also when the request left it to the backend.
      reload.from = first.from.calendarDate();
      reload.to = first.to.calendarDate();
      // Neither a refresh nor a progress id is sent, as this call only collects the result.
      ManagementDashboardData figures = co_await loadDashboard(auth_, reload, false, std::nullopt);
      if (over() || !sameUser()) co_return;
      deliver(Update{figures, progress_});
      if (figures.stale) {
        // The stale figures were queued first, so the listener receives them and then the error.
        fail(errorOf(StateError("Reporting changed during calculation; refresh required")));
      } else {
        end(nullptr);
      }
    } catch (...) {
      fail(std::current_exception());
    }
  }

  // Held by reference, so the authentication service must outlive the request.
  AuthenticationService& auth_;
  const DashboardQuery query_;
  const bool refresh_;
  const std::shared_ptr<User> user_;
  const std::shared_ptr<wamp::Session> session_;
  const std::string requestId_;

  bool listened_ = false;
  StreamListener<Update> listener_;
  // Filled by the confirmation and emptied by releaseSubscription().
  std::shared_ptr<wamp::TopicSubscription> subscription_;
  Subscription eventsListener_;
  Subscription authListener_;
  Timer timer_;
  bool cancelled_ = false;
  bool ended_ = false;
  bool initialEmitted_ = false;
  bool finishing_ = false;
  std::optional<ManagementDashboardData> data_;
  // The newest accepted record; its sequence only grows.
  std::optional<ManagementDashboardProgress> progress_;
};

}  // namespace

bool ManagementDashboardService::Connection::operator==(const Connection& other) const {
  // Compares the owning control blocks, which also works after a session has expired; locking
  // would make any two expired sessions look equal. Two empty connections are equal.
  return !session_.owner_before(other.session_) && !other.session_.owner_before(session_);
}

ManagementDashboardService::Connection ManagementDashboardService::connectionOf(const User* user) {
  Connection connection;
  if (user != nullptr) connection.session_ = user->session;
  return connection;
}

ManagementDashboardService::ManagementDashboardService(AuthenticationService& authenticationService)
    : authenticationService_(authenticationService) {}

Future<ManagementDashboardData> ManagementDashboardService::load(
    std::optional<std::string> costCenterId, std::optional<date::year_month_day> from,
    std::optional<date::year_month_day> to, bool ignoreWeekends, bool refresh,
    std::optional<std::string> progressId) {
  return loadDashboard(authenticationService_,
                       DashboardQuery{std::move(costCenterId), from, to, ignoreWeekends}, refresh,
                       std::move(progressId));
}

Stream<ManagementDashboardUpdate> ManagementDashboardService::watch(
    std::optional<std::string> costCenterId, std::optional<date::year_month_day> from,
    std::optional<date::year_month_day> to, bool ignoreWeekends, bool refresh) {
  auto request = std::make_shared<WatchRequest>(
      authenticationService_, DashboardQuery{std::move(costCenterId), from, to, ignoreWeekends},
      refresh);
  // Copies of the stream share this one request, so a second listen() throws.
  return Stream<ManagementDashboardUpdate>(
      [request](StreamListener<ManagementDashboardUpdate> listener) {
        return request->listen(std::move(listener));
      });
}

std::string ManagementDashboardService::procedureGetManagementDashboard() {
  return tenantProcedure("get.management.dashboard");
}

std::string ManagementDashboardService::topicProgress(const std::string& requestId) {
  return tenantProcedure("progress.management.dashboard." + requestId);
}

std::string ManagementDashboardService::dateText(const date::year_month_day& date) {
  int year = static_cast<int>(date.year());
  char text[32];
  // The sign is written apart because %04d counts it as a digit place: year -44 gives "-0044", not
  // "-044".
  std::snprintf(text, sizeof text, "%s%04d-%02u-%02u", year < 0 ? "-" : "", year < 0 ? -year : year,
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

}  // namespace mensalo

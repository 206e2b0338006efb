/*
 * Drives the dashboard service against an in-process backend on a virtual clock and checks what a
 * listener gets, what goes over the wire and how a watch ends. The fixture holds back the reply to
 * a report request, so a test decides when and in which order replies, progress records, timeouts
 * and lost connections arrive. Updates and errors become short strings in one log, which lets a
 * test compare content and order at once. The request id and its topic are known only after the
 * first request went out.
 */
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "mensalo/async/timeout.h"
#include "src/services/management_dashboard_service.h"
#include "src/services/state_error.h"
#include "tests/services/auth/auth_fixture.h"

namespace mensalo {
namespace {

using testing::AuthFixture;

// A reply of the reporting procedure: stale when dirty periods outnumber the failed ones, with
// the progress record when one is given.
Json reply(bool stale, std::optional<Json> progress = std::nullopt, std::string from = "2026-02-01",
           std::string to = "2026-02-28") {
  Json map = {
      {"schemaVersion", 1},
      {"current",
       {{"totals", {{"netRevenue", 250}, {"portions", 100}, {"recipeCosts", 150}}},
        {"days", Json::array({{{"date", "2026-02-02"}, {"netRevenue", 10}, {"portions", 4}}})},
        {"dirtyPeriods", stale ? 2 : 0},
        {"failedPeriods", 0}}},
      {"previous", {{"totals", {{"netRevenue", 200}, {"portions", 80}}}}},
      {"from", from},
      {"to", to},
      {"costCenters", Json::array({{{"id", "c1"}, {"name", "Mensa"}}})}};
  if (progress) map["progress"] = *progress;
  return map;
}

// The counts add up: total 4 with pending 3 gives completed 1 and failed 0. A record is finished
// exactly when pending is 0, and callers change a field afterwards to get an inconsistent one.
Json record(const std::string& id, int sequence, int pending, int total = 4) {
  int completed = total - pending;
  return {{"requestId", id},         {"sequence", sequence}, {"total", total},
          {"completed", completed},  {"failed", 0},          {"pending", pending},
          {"finished", pending == 0}};
}

// The test for both parts must come first, or an update with data and progress would be logged as
// plain data.
std::string describe(const ManagementDashboardUpdate& u) {
  if (u.data && u.progress) return "data+progress " + std::to_string(u.progress->sequence);
  if (u.data) return "data";
  if (u.progress) return "progress " + std::to_string(u.progress->sequence);
  return "empty";
}

// Puts the error class before the message, so one comparison checks both. Handlers are tried in
// order, so std::exception has to come last.
std::string describe(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const TimeoutError& t) {
    return std::string("timeout: ") + t.what();
  } catch (const StateError& s) {
    return std::string("state: ") + s.what();
  } catch (const std::exception& x) {
    return std::string("error: ") + x.what();
  }
  return "error";
}

class DashboardServiceTest : public AuthFixture {
 public:
  using AuthFixture::clock;
  using AuthFixture::router;
  using AuthFixture::service;
  using AuthFixture::signedInCustomer;

  // The wire tap and the procedure must be in place before the sign-in at the end opens the
  // connection whose traffic the tests count.
  DashboardServiceTest() {
    // Every transport of the fixture reports what the client sends.
    auto plain = service.environmentLookup;
    // The wrapper calls the copied earlier lookup; calling service.environmentLookup here would
    // call itself again. A transport of another class fails the cast and stays without a tap.
    service.environmentLookup = [this, plain](Tenant tenant, AppMode mode) {
      Environment e = plain(tenant, mode);
      if (auto t = std::dynamic_pointer_cast<wamp::InProcessTransport>(e.transport)) {
        t->setWireTap([this](bool outgoing, const std::string& text) {
          if (outgoing) sent.push_back(text);
        });
      }
      return e;
    };
    // The reply is kept instead of answered, so the call stays open until a test deals with it.
    // The same index in requests and replies means the same call.
    answer("get.management.dashboard", [this](const Ctx& c, Reply r) {
      requests.push_back(c.kwargs);
      replies.push_back(r);
    });
    user = signedInCustomer(kAdmin, "Admin-Pass-9");
  }

  // Listens to a watch and lets posted work run. Unless the router holds subscriptions, the topic
  // is then subscribed and the first request waits in replies[0].
  void start(ManagementDashboardService& dashboard, std::optional<date::year_month_day> from = {},
             std::optional<date::year_month_day> to = {}) {
    listener =
        dashboard.watch(std::nullopt, from, to, false, false)
            .listen([this](const ManagementDashboardUpdate& u) { log.push_back(describe(u)); },
                    [this](std::exception_ptr e) { log.push_back(describe(e)); },
                    [this]() { log.push_back("done"); });
    clock.drain();
  }

  // Reads the first request because a reload carries no progressId, so the last request could give
  // an empty id. Before the first request the result is empty too.
  std::string requestId() const {
    return requests.empty() ? "" : requests.front().value("progressId", "");
  }
  std::string progressTopic() const {
    return "mensalo.progress.management.dashboard." + requestId();
  }

  void answerCall(std::size_t index, const Json& map) {
    replies.at(index)->result(Json::array({map}));
    clock.drain();
  }
  void publish(int sequence, int pending, int total = 4) {
    router->publish(progressTopic(), Json::array({record(requestId(), sequence, pending, total)}));
    clock.drain();
  }

  // Counts sent frames by the opening of their text; rfind with position 0 matches only at the
  // start, and the comparison adds 1 or 0. In WAMP a message begins with its type code: 32 is
  // SUBSCRIBE, 34 is UNSUBSCRIBE.
  std::size_t count(const std::string& prefix) const {
    std::size_t n = 0;
    for (const auto& s : sent)
      n += s.rfind(prefix, 0) == 0;
    return n;
  }
  std::size_t unsubscribes() const { return count("[34,"); }

  std::shared_ptr<User> user;
  std::vector<Json> requests;
  std::vector<Reply> replies;
  std::vector<std::string> sent;
  std::vector<std::string> log;
  Subscription listener;
};

// One way for a watch to end, with the log, the number of report requests and the number of
// UNSUBSCRIBE messages that must result. The last is 0 where a revocation or a lost connection has
// already ended the subscription.
struct EndCase {
  std::string name;
  std::function<void(DashboardServiceTest&)> drive;
  std::vector<std::string> log;
  std::size_t calls;
  std::size_t unsubscribes;
  // The router confirms the subscription only when the case releases it.
  bool holdSubscriptions = false;
};

void PrintTo(const EndCase& c, std::ostream* out) {
  *out << c.name;
}

class DashboardEndTest : public DashboardServiceTest,
                         public ::testing::WithParamInterface<EndCase> {};

TEST_P(DashboardEndTest, EndsOnceAndReleasesTheTopic) {
  const EndCase& c = GetParam();
  router->setHoldSubscriptions(c.holdSubscriptions);
  ManagementDashboardService dashboard(service);
  start(dashboard);
  c.drive(*this);
  clock.drain();
  EXPECT_EQ(log, c.log);
  EXPECT_EQ(requests.size(), c.calls);
  EXPECT_EQ(count("[32,"), 1u);
  EXPECT_EQ(unsubscribes(), c.unsubscribes);
  EXPECT_EQ(router->subscriberCount(progressTopic()), 0u);
  // Nothing arrives after the end, whatever still comes.
  for (auto& r : replies) {
    if (!r->isDone()) r->result(Json::array({reply(false)}));
  }
  // Sequence 99 is higher than any the cases use and the record is finished, so a watch still
  // alive would log it and reload.
  if (!requestId().empty()) publish(99, 0);
  clock.advance(ManagementDashboardService::kInactivityTimeoutMs);
  EXPECT_EQ(log, c.log);
  EXPECT_EQ(unsubscribes(), c.unsubscribes);
}

using T = DashboardServiceTest;

// In each log that holds an error, "done" follows it: a failed watch also closes its stream. The
// case name becomes part of the test name and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Ends, DashboardEndTest,
    ::testing::Values(
        EndCase{"Normal", [](T& t) { t.answerCall(0, reply(false)); }, {"data", "done"}, 1, 1},
        EndCase{"FinishedInTheReply",
                [](T& t) { t.answerCall(0, reply(false, record(t.requestId(), 0, 0))); },
                {"data", "progress 0", "done"},
                1,
                1},
        EndCase{"ProgressThenOneReload",
                [](T& t) {
                  // Record 0 has 1 of 4 done. Record 2 has nothing pending, which triggers request
                  // 1; its data comes paired with the last record, hence "data+progress 2".
                  t.answerCall(0, reply(true, record(t.requestId(), 0, 3)));
                  t.publish(1, 1);
                  t.publish(2, 0);
                  t.answerCall(1, reply(false));
                },
                {"data", "progress 0", "progress 1", "progress 2", "data+progress 2", "done"},
                2,
                1},
        EndCase{"StaleReload",
                [](T& t) {
                  // The reload is stale again, so the watch delivers its data and then fails
                  // instead of loading a third time.
                  t.answerCall(0, reply(true, record(t.requestId(), 0, 3)));
                  t.publish(1, 0);
                  t.answerCall(1, reply(true));
                },
                {"data", "progress 0", "progress 1", "data+progress 1",
                 "state: Reporting changed during calculation; refresh required", "done"},
                2,
                1},
        EndCase{"NoProgress",
                [](T& t) { t.answerCall(0, reply(true)); },
                {"data", "state: Backend does not provide reporting progress", "done"},
                1,
                1},
        EndCase{
            "SilenceOf180Seconds",
            [](T& t) {
              // A record restarts the inactivity limit. This one arrives 1000 ms before the first
              // limit ends; after the limit minus 1 ms more the log still has its 3 entries, and
              // the last millisecond brings the timeout.
              t.answerCall(0, reply(true, record(t.requestId(), 0, 3)));
              t.clock.advance(ManagementDashboardService::kInactivityTimeoutMs - 1000);
              t.publish(1, 2);
              t.clock.advance(ManagementDashboardService::kInactivityTimeoutMs - 1);
              EXPECT_EQ(t.log.size(), 3u);
              t.clock.advance(1);
            },
            {"data", "progress 0", "progress 1", "timeout: Reporting progress interrupted", "done"},
            1,
            1},
        EndCase{"Revoked",
                [](T& t) {
                  t.answerCall(0, reply(true, record(t.requestId(), 0, 3)));
                  t.router->revokeTopic(t.progressTopic(), "wamp.error.subscription_revoked");
                },
                {"data", "progress 0", "state: Reporting subscription revoked", "done"},
                1,
                0},
        EndCase{"SessionClosed",
                [](T& t) {
                  t.answerCall(0, reply(true, record(t.requestId(), 0, 3)));
                  t.router->dropConnections(std::nullopt);
                },
                {"data", "progress 0", "state: Reporting subscription closed", "done"},
                1,
                0},
        EndCase{"UserChanged",
                [](T& t) {
                  t.answerCall(0, reply(true, record(t.requestId(), 0, 3)));
                  t.signedInCustomer("4712", "Second-Pass-2");
                },
                {"data", "progress 0", "state: Authenticated user changed", "done"},
                1,
                1},
        EndCase{"SubscribedAfter40Seconds",
                [](T& t) {
                  // The wait for the confirmation ends first, so no request is sent. The
                  // confirmation that comes later creates a subscription without a listener, and
                  // the watch releases it: 0 calls, 1 UNSUBSCRIBE.
                  t.clock.advance(ManagementDashboardService::kCallTimeoutMs);
                  t.router->releaseHeldSubscriptions();
                },
                {"timeout: Future not completed", "done"},
                0,
                1,
                true},
        EndCase{"ResultAfter40Seconds",
                [](T& t) {
                  t.clock.advance(ManagementDashboardService::kCallTimeoutMs);
                  t.answerCall(0, reply(false));
                },
                {"timeout: Future not completed", "done"},
                1,
                1},
        EndCase{"ReplyNotAMap",
                [](T& t) {
                  t.replies[0]->result(Json::array({"figures"}));
                  t.clock.drain();
                },
                {"error: Missing dashboard response", "done"},
                1,
                1},
        EndCase{"BackendRefuses",
                [](T& t) {
                  t.replies[0]->error("mensalo.error.not.allowed", Json::array(),
                                      {{"userMessage", "Kein Zugriff"}});
                  t.clock.drain();
                },
                {"error: mensalo.error.not.allowed", "done"},
                1,
                1}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });

TEST_F(DashboardServiceTest, SequencesOnlyRise) {
  ManagementDashboardService dashboard(service);
  start(dashboard);
  answerCall(0, reply(true, record(requestId(), 0, 5, 5)));
  // Sequence n leaves 5 - n pending. After 2 is delivered, 1 and the repeated 2 are dropped
  // because they do not exceed it, and 3 passes. Pending never reaches 0, so no reload starts.
  for (int sequence : {2, 1, 2, 3})
    publish(sequence, 5 - sequence, 5);
  EXPECT_EQ(log, (std::vector<std::string>{"data", "progress 0", "progress 2", "progress 3"}));
}

TEST_F(DashboardServiceTest, ProgressBeforeTheReplyComesFirstAndMayFinishTheRequest) {
  ManagementDashboardService dashboard(service);
  start(dashboard);
  // Sequence 1 has nothing pending, yet the watch holds back the reload while the first reply is
  // open.
  publish(0, 1);
  publish(1, 0);
  EXPECT_EQ(requests.size(), 1u);  // no reload before the first reply
  // This stale reply carries no record. The progress received earlier stands in for it, so the
  // watch reloads at once rather than failing as in the NoProgress case.
  answerCall(0, reply(true));
  ASSERT_EQ(requests.size(), 2u);
  answerCall(1, reply(false));
  EXPECT_EQ(log, (std::vector<std::string>{"progress 0", "progress 1", "data", "data+progress 1",
                                           "done"}));
}

TEST_F(DashboardServiceTest, OtherRequestsAreIgnoredAndABadRecordFails) {
  ManagementDashboardService dashboard(service);
  start(dashboard);
  answerCall(0, reply(true, record(requestId(), 0, 3)));
  // The foreign record is finished and has sequence 5; had it counted, it would have been logged
  // and have caused a reload. The next message is text instead of a map and is skipped too.
  router->publish(progressTopic(), Json::array({record("someone-else", 5, 0)}));
  router->publish(progressTopic(), Json::array({"not a map"}));
  clock.drain();
  EXPECT_EQ(log, (std::vector<std::string>{"data", "progress 0"}));
  // A record with the watch's own id is not skipped when it is wrong: failed -1 ends the watch.
  Json negative = record(requestId(), 1, 1);
  negative["failed"] = -1;
  router->publish(progressTopic(), Json::array({negative}));
  clock.drain();
  EXPECT_EQ(log, (std::vector<std::string>{"data", "progress 0",
                                           "error: Invalid reporting progress count", "done"}));
}

TEST_F(DashboardServiceTest, RequestCarriesItsIdAndReloadsWithTheRepliedPeriod) {
  ManagementDashboardService dashboard(service);
  start(dashboard);
  EXPECT_TRUE(std::regex_match(
      requestId(),
      std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  EXPECT_EQ(requests[0].dump(),
            R"({"ignoreWeekends":false,"refresh":false,"allowPartial":true,"progressId":")" +
                requestId() + "\"}");
  // The first request named no period. The reload sends the one the backend replied with,
  // 2026-01-05 to 2026-02-01, so it asks for the same days, and it carries no progressId.
  answerCall(0, reply(true, record(requestId(), 0, 1), "2026-01-05", "2026-02-01"));
  publish(1, 0);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(
      requests[1].dump(),
      R"({"from":"2026-01-05","to":"2026-02-01","ignoreWeekends":false,"refresh":false,"allowPartial":true})");

  // Every request has an id of its own.
  ManagementDashboardService other(service);
  Subscription second = other.watch(std::nullopt, std::nullopt, std::nullopt, true, true)
                            .listen([](const ManagementDashboardUpdate&) {});
  clock.drain();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_NE(requests[2]["progressId"], requestId());
  EXPECT_EQ(requests[2]["refresh"], true);
}

TEST_F(DashboardServiceTest, CancelBeforeTheConfirmationReleasesItWhenItComes) {
  router->setHoldSubscriptions(true);
  ManagementDashboardService dashboard(service);
  start(dashboard);
  // Cancelled while the SUBSCRIBE is unanswered: there is no subscription to release yet, so the
  // UNSUBSCRIBE has to wait for the confirmation.
  listener.cancel();
  router->releaseHeldSubscriptions();
  clock.drain();
  clock.advance(ManagementDashboardService::kCallTimeoutMs);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(requests.empty());
  EXPECT_EQ(unsubscribes(), 1u);
}

TEST_F(DashboardServiceTest, CancelWhileFollowingReleasesOnceAndDeliversNothingMore) {
  ManagementDashboardService dashboard(service);
  start(dashboard);
  answerCall(0, reply(true, record(requestId(), 0, 3)));
  std::string topic = progressTopic();
  EXPECT_EQ(router->subscriberCount(topic), 1u);
  listener.cancel();
  // This record would be logged and, being finished, start a reload if the cancelled watch still
  // listened.
  publish(1, 0);
  clock.advance(ManagementDashboardService::kInactivityTimeoutMs);
  EXPECT_EQ(log, (std::vector<std::string>{"data", "progress 0"}));
  EXPECT_EQ(requests.size(), 1u);
  EXPECT_EQ(unsubscribes(), 1u);
  EXPECT_EQ(router->subscriberCount(topic), 0u);
}

TEST_F(DashboardServiceTest, NothingIsSentBeforeTheListener) {
  ManagementDashboardService dashboard(service);
  auto stream = dashboard.watch(std::nullopt, std::nullopt, std::nullopt, false, false);
  clock.drain();
  EXPECT_EQ(count("[32,"), 0u);
  EXPECT_TRUE(requests.empty());
}

TEST_F(DashboardServiceTest, LoadFormatsDatesAndRefusesWithoutASession) {
  ManagementDashboardService dashboard(service);
  // Year 999 checks the padding: the date must become 0999-01-05. A single load follows no
  // progress, so its request has no progressId.
  auto loaded = dashboard.load("c1", date::year(999) / 1 / 5, date::year(2024) / 3 / 7, true);
  clock.drain();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(
      requests[0].dump(),
      R"({"from":"0999-01-05","to":"2024-03-07","costCenterId":"c1","ignoreWeekends":true,"refresh":false,"allowPartial":true})");
  answerCall(0, reply(false));
  EXPECT_EQ(await(loaded).portions, 100);

  router->dropConnections(std::nullopt);
  clock.drain();
  auto refused = dashboard.load(std::nullopt, std::nullopt, std::nullopt, false);
  clock.drain();
  ASSERT_TRUE(refused.hasError());
  EXPECT_EQ(describe(refused.error()), "state: No authenticated session");
  EXPECT_EQ(requests.size(), 1u);
}

TEST_F(DashboardServiceTest, LoadDropsAReplyForAProfileThatIsNoLongerCurrent) {
  ManagementDashboardService dashboard(service);
  auto loaded = dashboard.load(std::nullopt, std::nullopt, std::nullopt, false);
  clock.drain();
  // The user changes between request and reply. The figures belong to the earlier profile, so the
  // load fails instead of handing them to the new one.
  signedInCustomer(kSecond, "Second-Pass-2");
  answerCall(0, reply(false));
  ASSERT_TRUE(loaded.hasError());
  EXPECT_EQ(describe(loaded.error()), "state: Authenticated user changed");
}

// The dashboard screen tells a reconnect from a repeated announcement of the same user by this
// alone: the same session is one connection, a new session is another, even when the old one
// has gone and the new one could take its address.
TEST_F(DashboardServiceTest, AConnectionIsTheUsersSessionByIdentity) {
  using Connection = ManagementDashboardService::Connection;
  EXPECT_EQ(ManagementDashboardService::connectionOf(nullptr), Connection());
  const Connection first = ManagementDashboardService::connectionOf(user.get());
  EXPECT_FALSE(first == Connection());
  EXPECT_EQ(ManagementDashboardService::connectionOf(user.get()), first);

  service.disconnectClient(user);
  clock.drain();
  // Compared with the first connection, not with the default value: the old one must no longer
  // show once the user is disconnected.
  EXPECT_FALSE(ManagementDashboardService::connectionOf(user.get()) == first);
  signIn(user);
  const Connection second = ManagementDashboardService::connectionOf(user.get());
  EXPECT_FALSE(second == Connection());
  EXPECT_FALSE(second == first);
}

}  // namespace
}  // namespace mensalo

/*
 * Drives a FeedbackService over the auth fixture's router and a clock that moves only when a test
 * drains it. The fixture answers the feedback procedures, holds each list reply until a test
 * releases it, and records each emission as a joined string of thread keys. A typical test signs
 * in a customer, loads threads, pushes one over the topic, and then checks the merged messages,
 * the ids marked read and the emissions. Calls, replies and pushes need a drain before their
 * effect can be checked, which load and push take care of. The date tests at the end call static
 * functions and need no fixture.
 */
#include <date/tz.h>
#include <gtest/gtest.h>

#include "src/services/feedback_service.h"
#include "tests/services/auth/auth_fixture.h"

namespace mensalo {
namespace {

constexpr const char* kTopic = "mensalo.added.feedback.message";

// Unset times are left out of the map, so a case can send a message without readAt as well as one
// with readAt 0. The tests below expect both to count as unread.
Json message(std::optional<std::int64_t> sendAt, const std::string& text,
             const std::string& sender = "centre", std::optional<std::int64_t> readAt = {}) {
  Json m = {{"message", text}, {"sender", sender}};
  if (sendAt) m["sendAt"] = *sendAt;
  if (readAt) m["readAt"] = *readAt;
  return m;
}

// Without an explicit id the thread gets one derived from its key: "a" becomes "id-a", which is
// the value the tests then look for in readIds.
Json thread(const std::string& key, Json messages = Json::array(), const std::string& id = "") {
  Json t = {{"key", key}, {"id", id.empty() ? "id-" + key : id}, {"messages", messages}};
  return t;
}

// Flattens a thread into one comparable string, such as "Hallo@555|Zu kalt" for two messages of
// which the first was read at 555. The time is printed whenever readAt is present, so a readAt of
// 0 shows as "@0" and differs from a missing one. A thread without a message list gives an empty
// string.
std::string texts(const Feedback& f) {
  std::string out;
  for (const auto& m : f.messages.value_or(std::vector<FeedbackMessage>{})) {
    out += (out.empty() ? "" : "|") + m.message.value_or("");
    if (m.readAt) out += "@" + std::to_string(*m.readAt);
  }
  return out;
}

class FeedbackServiceTest : public testing::AuthFixture {
 protected:
  // The answers must be registered before a test signs in, because signing in already asks for the
  // unread count.
  FeedbackServiceTest() {
    // Reads countReply at the time of the call, so a test can change the answer after the
    // procedure is registered.
    answer("get.caller.feedback.unread.message.count",
           [this](const Ctx&, Reply r) { r->result(countReply); });
    // The id is recorded before the refusal, so a refused call still shows up in readIds.
    answer("set.caller.feedback.as.read", [this](const Ctx& c, Reply r) {
      readIds.push_back(c.kwargs.value("id", ""));
      if (refuseRead) {
        r->error("mensalo.error.read");
      } else {
        r->result();
      }
    });
    // Nothing is answered here. Keeping the reply lets a test change the profile, or push
    // messages, while the call is still open.
    answer("get.caller.feedback", [this](const Ctx& c, Reply r) { held.push_back({c.authid, r}); });
    // Sends the model back with an id added, so the stored thread keeps the key it was sent with.
    answer("add.caller.feedback", [this](const Ctx& c, Reply r) {
      Json stored = c.kwargs["model"];
      stored["id"] = "stored-1";
      r->result(Json::array({stored}));
    });
    // An empty list is recorded as "", and a thread without a key as "?". An emission of an empty
    // list can therefore be told from no emission at all, which leaves the vector empty.
    listener = feedback.feedbacks().listen([this](const FeedbackList& list) {
      std::string keys;
      for (const auto& f : list)
        keys += (keys.empty() ? "" : ",") + f->key.value_or("?");
      emitted.push_back(keys);
    });
  }

  struct Held {
    std::string authid;
    Reply reply;
  };

  // Takes a list call from request to reply. Only completion is checked at the end, not success,
  // so the same helper serves lists that the service rejects.
  void load(Json threads) {
    auto loading = feedback.getCallerFeedback(nullptr);
    // Without this drain the call has not reached the procedure yet, and held.back() would be an
    // older call or none.
    clock.drain();
    // Answers the newest call only; earlier held calls stay open.
    held.back().reply->result(std::move(threads));
    clock.drain();
    ASSERT_TRUE(loading.isReady());
  }

  // The thread map travels as the single positional argument of the event, and the drain delivers
  // it to the service.
  void push(const Json& map) {
    router->publish(kTopic, Json::array({map}));
    clock.drain();
  }

  FeedbackService feedback{service};
  // The count arrives as text inside a one-element list; this default gives an unread count of 2.
  Json countReply = Json::array({"2"});
  bool refuseRead = false;
  std::vector<std::string> readIds;
  std::vector<Held> held;
  std::vector<std::string> emitted;
  // Declared last, so it is destroyed first, while the service and the vector its callback writes
  // to still exist.
  Subscription listener;
};

TEST_F(FeedbackServiceTest, ASignedInUserIsFollowedAndCounted) {
  // Signing in is the only action here: the service subscribes to the topic and fetches the count
  // by itself.
  auto user = signedInCustomer();
  EXPECT_EQ(router->subscriberCount(kTopic), 1u);
  EXPECT_EQ(feedback.unreadMessageCount, 2);
  EXPECT_FALSE(feedback.isLoading);
}

TEST_F(FeedbackServiceTest, UnreadCountReadsOnlyWholeDecimalNumbers) {
  auto user = signedInCustomer();
  // The reply's first element counts if it is an integer or a text that is an integer from end to
  // end. So "3a" gives 0 and not 3, and the floating-point 3.0 gives 0 although its value is
  // whole. A sign is accepted, and an empty list, null or empty text gives 0.
  const std::vector<std::pair<Json, std::int64_t>> cases = {
      {Json::array({"3"}), 3},     {Json::array({3}), 3},     {Json::array({3.0}), 0},
      {Json::array({"3a"}), 0},    {Json::array({"2.5"}), 0}, {Json::array(), 0},
      {Json::array({nullptr}), 0}, {Json::array({""}), 0},    {Json::array({"-1"}), -1},
  };
  for (const auto& [reply, expected] : cases) {
    SCOPED_TRACE(reply.dump());
    countReply = reply;
    EXPECT_EQ(await(feedback.getCallerFeedbackUnreadMessageCount()), expected);
    EXPECT_FALSE(feedback.isLoading);
  }
  // Takes the place of the fixture's answer. The last case left "-1" in countReply, so the 0
  // expected next can only come from the failed call.
  router->registerProcedure("mensalo.get.caller.feedback.unread.message.count",
                            [](const Ctx&, Reply r) { r->error("mensalo.error.count"); });
  EXPECT_EQ(await(feedback.getCallerFeedbackUnreadMessageCount()), 0);
}

// One push onto loaded threads. expectedKeys is the order of the single emission that follows, and
// expectedReads lists the thread ids sent to the mark-read procedure, in call order.
struct MergeCase {
  std::string name;
  Json stored;  // the loaded threads
  // Unset means that no chat is open: the test derives chatOpen from whether a value is present.
  std::optional<std::string> chatOpenKey;
  Json pushed;
  std::string expectedKeys;
  std::string expectedMessages;  // of the first thread with key "a"
  std::vector<std::string> expectedReads;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const MergeCase& c, std::ostream* out) {
  *out << c.name;
}

class FeedbackMergeTest : public FeedbackServiceTest,
                          public ::testing::WithParamInterface<MergeCase> {};

TEST_P(FeedbackMergeTest, PushedMessagesMergeIntoTheThreads) {
  const MergeCase& c = GetParam();
  auto user = signedInCustomer();
  load(c.stored);
  feedback.chatOpen = c.chatOpenKey.has_value();
  feedback.chatOpenKey = c.chatOpenKey;
  // Loading has already emitted once. Clearing here makes the count below cover the push alone.
  emitted.clear();
  push(c.pushed);
  // Each push emits exactly once, even in the case where the merge changes nothing.
  ASSERT_EQ(emitted.size(), 1u);
  EXPECT_EQ(emitted[0], c.expectedKeys);
  EXPECT_EQ(texts(*feedback.getFeedback("a")), c.expectedMessages);
  EXPECT_EQ(readIds, c.expectedReads);
}

// "4711" is the signed-in customer's own id, so the second message of thread "a" is the user's own
// and the first is a foreign one.
const Json kStoredAB =
    Json::array({thread("a", Json::array({message(100, "Hallo"), message(200, "Zu kalt", "4711")})),
                 thread("b")});

// Messages are matched by sendAt. A pushed message with a known time keeps the stored text and
// hands over only its readAt: 100 with "anders" and 555 gives "Hallo@555". A new time, or none,
// appends the message. Marking as read needs the open chat to be this very thread, a sender other
// than the user, and a readAt that is missing or 0. A thread not yet in the list goes to the front
// and is not marked, even if its key is the open one. The lambda uses the case name as test name,
// so names must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Merge, FeedbackMergeTest,
    ::testing::Values(MergeCase{"UnknownThreadGoesFirstAndIsNotRead",
                                kStoredAB,
                                "c",
                                thread("c", Json::array({message(300, "Neu", "centre", 0)})),
                                "c,a,b",
                                "Hallo|Zu kalt",
                                {}},
                      MergeCase{"SameSendAtOnlyTakesTheReadTime",
                                kStoredAB,
                                std::nullopt,
                                thread("a", Json::array({message(100, "anders", "centre", 555)})),
                                "a,b",
                                "Hallo@555|Zu kalt",
                                {}},
                      MergeCase{"SameSendAtWithoutReadTimeChangesNothing",
                                kStoredAB,
                                std::nullopt,
                                thread("a", Json::array({message(200, "anders")})),
                                "a,b",
                                "Hallo|Zu kalt",
                                {}},
                      MergeCase{"WithoutSendAtAlwaysAppended",
                                kStoredAB,
                                std::nullopt,
                                thread("a", Json::array({message(std::nullopt, "Hallo")})),
                                "a,b",
                                "Hallo|Zu kalt|Hallo",
                                {}},
                      MergeCase{"OpenChatReadsAForeignUnreadMessage",
                                kStoredAB,
                                "a",
                                thread("a", Json::array({message(300, "Antwort", "centre", 0)})),
                                "a,b",
                                "Hallo|Zu kalt|Antwort@0",
                                {"id-a"}},
                      MergeCase{"OwnMessageIsNotRead",
                                kStoredAB,
                                "a",
                                thread("a", Json::array({message(300, "Danke", "4711")})),
                                "a,b",
                                "Hallo|Zu kalt|Danke",
                                {}},
                      MergeCase{"AlreadyReadMessageIsNotReadAgain",
                                kStoredAB,
                                "a",
                                thread("a", Json::array({message(300, "Antwort", "centre", 900)})),
                                "a,b",
                                "Hallo|Zu kalt|Antwort@900",
                                {}},
                      MergeCase{"ClosedChatReadsNothing",
                                kStoredAB,
                                std::nullopt,
                                thread("a", Json::array({message(300, "Antwort")})),
                                "a,b",
                                "Hallo|Zu kalt|Antwort",
                                {}},
                      MergeCase{"AChatOfAnotherThreadReadsNothing",
                                kStoredAB,
                                "b",
                                thread("a", Json::array({message(300, "Antwort")})),
                                "a,b",
                                "Hallo|Zu kalt|Antwort",
                                {}}),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return info.param.name; });

TEST_F(FeedbackServiceTest, TwoThreadsOnlyTheOpenChatIsRead) {
  auto user = signedInCustomer();
  load(kStoredAB);
  feedback.chatOpen = true;
  feedback.chatOpenKey = "b";
  // Both pushes carry a foreign unread message, so the open key is all that decides which thread
  // is marked as read.
  push(thread("a", Json::array({message(300, "für a")})));
  EXPECT_TRUE(readIds.empty());
  push(thread("b", Json::array({message(301, "für b")})));
  EXPECT_EQ(readIds, (std::vector<std::string>{"id-b"}));
  EXPECT_EQ(feedback.getFeedback("b")->messages->size(), 1u);
}

// The first message is appended before its mark-read call goes out, so it stays when that call is
// refused. The refusal then ends the merge: message 301 is not added, no second call is made and
// the list is not emitted.
TEST_F(FeedbackServiceTest, AFailedMarkReadEndsThatMergeButKeepsTheMessage) {
  auto user = signedInCustomer();
  load(kStoredAB);
  feedback.chatOpen = true;
  feedback.chatOpenKey = "a";
  refuseRead = true;
  // A count fetched again after the refusal would show 5 and a local decrement would show 1, so
  // the 2 expected below proves that neither happened.
  countReply = Json::array({"5"});
  emitted.clear();
  push(thread("a", Json::array({message(300, "Antwort"), message(301, "Noch eine")})));
  EXPECT_EQ(readIds.size(), 1u);
  EXPECT_EQ(texts(*feedback.getFeedback("a")), "Hallo|Zu kalt|Antwort");
  EXPECT_TRUE(emitted.empty());
  EXPECT_EQ(feedback.unreadMessageCount, 2);
}

TEST_F(FeedbackServiceTest, MergeTakesTheThreadsOtherFieldsAndKeepsTheSameObject) {
  auto user = signedInCustomer();
  load(kStoredAB);
  // Hides the fixture's vector of the same name. The thread is fetched before the push so that the
  // pointer comparison shows it was updated in place; whoever holds it sees the new fields without
  // looking it up again.
  auto held = feedback.getFeedback("a");
  Json pushed = thread("a", Json::array({message(300, "x")}));
  pushed["done"] = true;
  pushed["rating"] = 4;
  push(pushed);
  EXPECT_EQ(feedback.getFeedback("a"), held);
  EXPECT_TRUE(held->done);
  EXPECT_EQ(held->rating, 4);
  // Two stored messages and the pushed one: the list is merged, while done and rating are
  // overwritten.
  EXPECT_EQ(held->messages->size(), 3u);
}

TEST_F(FeedbackServiceTest, AThreadListThatIsNoListOfMapsKeepsTheThreads) {
  auto user = signedInCustomer();
  load(kStoredAB);
  emitted.clear();
  load(Json::array({"not a thread"}));
  // The rejected load still emits once, with the threads that were there before.
  EXPECT_EQ(emitted, (std::vector<std::string>{"a,b"}));
  EXPECT_FALSE(feedback.isLoading);
}

// One item that is no map fails the load, wherever it stands: no blank thread or topic is made of
// it, and what was loaded before stays.
TEST_F(FeedbackServiceTest, AnItemThatIsNoMapFailsTheLoad) {
  auto user = signedInCustomer();
  load(kStoredAB);
  emitted.clear();
  // The valid thread comes first, so a load that stored items one by one would leave "c" behind.
  load(Json::array({thread("c"), "not a thread"}));
  EXPECT_EQ(emitted, (std::vector<std::string>{"a,b"}));
  EXPECT_FALSE(feedback.isLoading);
  // Looking up an unknown key still gives an object that can be read through, so the check is for
  // its missing key and not for null.
  EXPECT_FALSE(feedback.getFeedback("c")->key);

  Json topics = Json::array({{{"id", "food"}, {"name", "Essen"}}, 7});
  // Captures topics by reference: the assignment further down changes the next reply without
  // registering the procedure again.
  answer("get.caller.feedback.topics", [&](const Ctx&, Reply r) { r->result(topics); });
  EXPECT_TRUE(await(feedback.getCallerFeedbackTopics(nullptr)).empty());
  topics = Json::array({{{"id", "food"}, {"name", "Essen"}}});
  ASSERT_EQ(await(feedback.getCallerFeedbackTopics(nullptr)).size(), 1u);
  EXPECT_EQ(feedback.topicList[0].name, "Essen");
}

TEST_F(FeedbackServiceTest, MarkReadNeverCountsBelowZero) {
  auto user = signedInCustomer();
  // At 0 the call is still sent, as readIds shows, and only the decrement is held back. From 3 the
  // same call leads to 2.
  feedback.unreadMessageCount = 0;
  await(feedback.setRead("id-a"));
  EXPECT_EQ(feedback.unreadMessageCount, 0);
  feedback.unreadMessageCount = 3;
  await(feedback.setRead("id-a"));
  EXPECT_EQ(feedback.unreadMessageCount, 2);
  EXPECT_EQ(readIds, (std::vector<std::string>{"id-a", "id-a"}));
}

TEST_F(FeedbackServiceTest, APlaceholderIsStoredWithItsFirstMessage) {
  auto user = signedInCustomer();
  FeedbackTopic root;
  root.id = "t1";
  root.name = "Essen";
  FeedbackTopic leaf;
  // The leaf has no name on purpose: its entry in topics becomes an empty string, so topics and
  // topicIds keep the same length and order.
  leaf.id = "t1.2";
  std::string key = feedback.addEmptyFeedback(4, {root, leaf});
  clock.drain();
  EXPECT_TRUE(emitted.empty());  // nothing is emitted for a placeholder
  // Reading the key as a number and writing it back rules out leading zeros and trailing
  // characters: "007" would come back as "7" and fail the comparison.
  std::int64_t number = std::stoll(key);
  EXPECT_GE(number, 0);
  EXPECT_LE(number, 999'999'999);
  EXPECT_EQ(std::to_string(number), key);
  auto placeholder = feedback.getFeedback(key);
  EXPECT_EQ(feedback.feedbackList.front(), placeholder);
  EXPECT_EQ(placeholder->topics, (std::vector<std::string>{"Essen", ""}));
  EXPECT_EQ(placeholder->topicIds, (std::vector<std::string>{"t1", "t1.2"}));
  EXPECT_EQ(placeholder->rating, 4);
  EXPECT_FALSE(placeholder->id);

  // Storing puts the returned thread in the placeholder's position at the front. The key survives
  // because the fixture's answer echoes the model, so the emission shows the same key as before.
  auto stored = await(feedback.addCallerFeedback(nullptr, placeholder));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->id, "stored-1");
  EXPECT_EQ(feedback.feedbackList.front(), stored);
  EXPECT_EQ(emitted.back(), key);
  EXPECT_EQ(lastKwargs["add.caller.feedback"]["model"]["rating"], 4);

  // A thread that left the list meanwhile is not stored in it.
  auto gone = std::make_shared<Feedback>();
  // The result is null and not an error, and the loading flag is cleared on this path too.
  EXPECT_EQ(await(feedback.addCallerFeedback(nullptr, gone)), nullptr);
  EXPECT_FALSE(feedback.isLoading);
}

TEST_F(FeedbackServiceTest, AnotherProfileNeverSeesTheThreads) {
  auto first = signedInCustomer();
  load(kStoredAB);
  // This call belongs to the first profile and is still unanswered when the second one signs in.
  auto pending = feedback.getCallerFeedback(nullptr);
  clock.drain();
  emitted.clear();
  auto second = signedInCustomer(kSecond, "Second-Pass-2");
  // The list is emptied before anything of the new profile comes.
  ASSERT_FALSE(emitted.empty());
  EXPECT_EQ(emitted.front(), "");
  EXPECT_TRUE(feedback.feedbackList.empty());
  // The first profile's late reply and pushes are not shown.
  held.back().reply->result(Json::array({thread("old")}));
  clock.drain();
  EXPECT_TRUE(feedback.feedbackList.empty());
  // The number of emissions is left open; what matters is that none of them shows a thread.
  for (const auto& keys : emitted)
    EXPECT_EQ(keys, "");
  // The first profile's pushes are no longer followed: only the new profile's remain.
  EXPECT_EQ(router->subscriberCount(kTopic), 1u);
  // Shows that the one remaining subscription is live: a push creates thread "n" in the emptied
  // list.
  push(thread("n", Json::array({message(1, "für 4712")})));
  EXPECT_EQ(emitted.back(), "n");
}

TEST_F(FeedbackServiceTest, AnEnvironmentChangeForgetsEverything) {
  auto user = signedInCustomer();
  load(kStoredAB);
  FeedbackTopic topic;
  // Set by hand, since no test step loads topics here; otherwise the list would be empty before
  // the change as well.
  feedback.topicList = {topic};
  feedback.chatOpen = true;
  feedback.chatOpenKey = "a";
  emitted.clear();
  service.setMode(AppMode::local);
  clock.drain();
  EXPECT_TRUE(feedback.feedbackList.empty());
  EXPECT_TRUE(feedback.topicList.empty());
  EXPECT_FALSE(feedback.chatOpen);
  EXPECT_EQ(feedback.unreadMessageCount, 0);
  // The whole reset is announced by a single emission of an empty list.
  EXPECT_EQ(emitted, (std::vector<std::string>{""}));
}

// ---- date chips ----

std::int64_t berlinMs(int y, unsigned m, unsigned d, int h, int min = 0) {
  auto local =
      date::local_days(date::year(y) / m / d) + std::chrono::hours(h) + std::chrono::minutes(min);
  // Without a choose argument this throws for a local time that is skipped or occurs twice.
  // Callers must avoid such times, for example 02:30 on 29 March 2026.
  auto sys = berlinZone()->to_sys(local);
  return std::chrono::duration_cast<std::chrono::milliseconds>(sys.time_since_epoch()).count();
}

// An empty entry makes a message without sendAt, which the date functions must cope with.
std::vector<FeedbackMessage> at(std::initializer_list<std::optional<std::int64_t>> times) {
  std::vector<FeedbackMessage> messages;
  for (auto t : times) {
    FeedbackMessage m;
    m.sendAt = t;
    messages.push_back(m);
  }
  return messages;
}

// The first message gets a chip depending on its age, a later one when its Berlin day differs from
// that of the message directly before it. A message without a time gets none.
TEST(FeedbackDates, ChipsMarkTheFirstOldMessageAndEachNewBerlinDay) {
  VirtualClock clock(berlinMs(2026, 3, 30, 0, 30));
  // 22:00 and 00:10 Berlin are one UTC day but two Berlin days.
  auto messages = at({berlinMs(2026, 3, 28, 22), berlinMs(2026, 3, 29, 0, 10), std::nullopt,
                      berlinMs(2026, 3, 29, 9), berlinMs(2026, 3, 29, 22)});
  EXPECT_TRUE(FeedbackService::needsDateInfo(messages, 0));
  EXPECT_TRUE(FeedbackService::needsDateInfo(messages, 1));
  EXPECT_FALSE(FeedbackService::needsDateInfo(messages, 2));
  EXPECT_TRUE(FeedbackService::needsDateInfo(messages, 3));  // after one without time
  EXPECT_FALSE(FeedbackService::needsDateInfo(messages, 4));

  // From 01:00 on the 29th to 00:30 on the 30th the wall clock moves 23.5 hours, but one hour was
  // skipped that night, so only 22.5 hours have passed.
  auto recent = at({berlinMs(2026, 3, 29, 1)});  // 22 hours ago, yesterday
  EXPECT_FALSE(FeedbackService::needsDateInfo(recent, 0));
}

TEST(FeedbackDates, DaysBackCountBerlinCalendarDays) {
  // 29 March 2026 has 23 hours: yesterday began 23 hours before today, yet it is not today.
  VirtualClock clock(berlinMs(2026, 3, 30, 0, 30));
  auto messages = at({berlinMs(2026, 3, 30, 0, 5), berlinMs(2026, 3, 29, 9),
                      berlinMs(2026, 3, 28, 12), std::nullopt, berlinMs(2026, 3, 31, 8)});
  EXPECT_EQ(FeedbackService::dateInfoIn("de", messages, 0), "heute");
  EXPECT_EQ(FeedbackService::dateInfoIn("en", messages, 0), "today");
  // Today and yesterday began 23 hours apart, and 23 divided by 24 is 0 whole days. Counting
  // elapsed hours would label this message "heute".
  EXPECT_EQ(FeedbackService::dateInfoIn("de", messages, 1), "29. März 2026");
  EXPECT_EQ(FeedbackService::dateInfoIn("de", messages, 2), "28. März 2026");
  EXPECT_EQ(FeedbackService::dateInfoIn("en", messages, 2), "March 28, 2026");
  EXPECT_EQ(FeedbackService::dateInfoIn("de", messages, 3), "");
  // A message dated tomorrow is neither today nor an error: it gets its plain date.
  EXPECT_EQ(FeedbackService::dateInfoIn("de", messages, 4), "31. März 2026");  // ahead
}

}  // namespace
}  // namespace mensalo

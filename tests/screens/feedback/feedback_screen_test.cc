/*
 * Checks the helpers for topic paths, titles and routes with plain data, and the feedback screens
 * in a window against stubbed service calls. The stubs of FeedbackScreenTest answer from threads
 * and topics, which a test fills before it loads the list or opens a screen. Sent messages are not
 * answered at once: their replies wait in heldMessages until the test ends them with a result or
 * an error, which makes the time in between observable. After a load or a late reply, settle()
 * lets the screen catch up before it is examined.
 */
#include <gtest/gtest.h>
#include <gtkmm/container.h>
#include <gtkmm/textview.h>

#include "src/screens/feedback/chat_bubble.h"
#include "src/screens/feedback/feedback_add_dialog.h"
#include "src/screens/feedback/feedback_chat_screen.h"
#include "src/screens/feedback/feedback_screen.h"
#include "tests/screens/support/information_fixture.h"
#include "tests/services/auth/auth_fixture.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo::testing {
namespace {

using test::WidgetTester;

// The product, 86,400,000, fits an int, so it needs no wider factor.
constexpr std::int64_t kDayMs = 24 * 60 * 60 * 1000;

// The name equals the id. A leaf keeps its list of sub-topics unset rather than empty.
FeedbackTopic topic(const std::string& id, std::vector<FeedbackTopic> subTopics = {}) {
  FeedbackTopic t;
  t.id = id;
  t.name = id;
  if (!subTopics.empty()) t.subTopic = std::move(subTopics);
  return t;
}

// Joins the ids so that a whole path compares as one string, such as "a>b". A topic without an id
// shows as "?" instead of vanishing, and an empty path gives the empty string.
std::string idsOf(const std::vector<FeedbackTopic>& path) {
  std::string out;
  for (const auto& t : path)
    out += (out.empty() ? "" : ">") + t.id.value_or("?");
  return out;
}

// The level is the index at which the chosen topic is put: what stands before it stays, what
// stands at or after it goes. Level 2 on a>b>c keeps a>b and drops c. From the chosen topic the
// path goes on to the first sub-topic until there is none, so deep.2 never appears. A level past
// the end is no error and appends.
TEST(FeedbackTopicPath, KeepsTheLevelsAboveAndDescendsAlongTheFirstSubTopics) {
  const FeedbackTopic leaf = topic("leaf");
  const FeedbackTopic deep = topic("deep", {topic("deep.1", {topic("deep.1.1")}), topic("deep.2")});
  const std::vector<FeedbackTopic> current = {topic("a"), topic("b"), topic("c")};
  struct Case {
    const char* name;
    std::vector<FeedbackTopic> current;
    std::size_t level;
    FeedbackTopic chosen;
    std::string expected;
  } cases[] = {
      {"a root from nothing", {}, 0, leaf, "leaf"},
      {"a root replaces the whole path", current, 0, leaf, "leaf"},
      {"down to a leaf", {}, 0, deep, "deep>deep.1>deep.1.1"},
      {"a level keeps what is above", current, 2, leaf, "a>b>leaf"},
      {"a level beyond the path keeps all of it", current, 7, deep, "a>b>c>deep>deep.1>deep.1.1"},
      {"a level on an empty path", {}, 3, leaf, "leaf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(idsOf(buildTopicSelectionPath(c.current, c.level, c.chosen)), c.expected) << c.name;
    // The in-place variant has to reach the same path as the building one; it gets a copy, so the
    // case's own path stays as given.
    std::vector<FeedbackTopic> inPlace = c.current;
    replaceTopicSelectionInPlace(inPlace, c.level, c.chosen);
    EXPECT_EQ(idsOf(inPlace), c.expected) << c.name;
  }
  // The given path is left as it was.
  buildTopicSelectionPath(current, 1, deep);
  EXPECT_EQ(idsOf(current), "a>b>c");
}

// Names are compared by value with the last one, not by position: in Essen, Menge, Essen only
// Menge gets a chevron, because the first Essen equals the last.
TEST(FeedbackTitle, AChevronFollowsEveryNameThatDiffersFromTheLast) {
  struct Case {
    std::vector<std::string> topics;
    std::vector<bool> chevrons;
  } cases[] = {
      {{"Essen", "Qualität"}, {true, false}},
      {{"Essen", "Essen"}, {false, false}},
      {{"Essen", "Menge", "Essen"}, {false, true, false}},
      {{"Essen"}, {false}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    Feedback thread;
    // Without names the field stays unset, so the last case covers a thread that has no topics at
    // all and yields no title parts.
    if (!c.topics.empty()) thread.topics = c.topics;
    std::vector<bool> chevrons;
    for (const auto& part : FeedbackScreen::titleParts(thread))
      chevrons.push_back(part.chevronAfter);
    EXPECT_EQ(chevrons, c.chevrons) << c.topics.size();
  }
}

// Unescaped, a slash would split the key into two segments, and a question mark or hash would end
// the path. The percent sign is escaped too, as %25, or decoding would take it for the start of an
// escape.
TEST(FeedbackRoute, TheThreadKeyIsOnePathSegment) {
  Feedback thread;
  thread.key = "a/b c?d#e%";
  EXPECT_EQ(FeedbackScreen::routeOf(thread), "/login/feedback/a%2Fb%20c%3Fd%23e%25");
}

Json message(std::int64_t sendAt, const std::string& text, const std::string& sender) {
  return {{"message", text}, {"sender", sender}, {"sendAt", sendAt}};
}

// The stubs capture the fixture and read threads and topics when a call comes in, so a test can
// change the data between two loads.
class FeedbackScreenTest : public InformationScreenFixture<AuthFixture> {
 public:
  FeedbackScreenTest() {
    answer("get.caller.feedback", [this](const Ctx&, Reply r) { r->result(threads); });
    answer("get.caller.feedback.unread.message.count",
           [](const Ctx&, Reply r) { r->result(Json::array({0})); });
    answer("set.caller.feedback.as.read", [](const Ctx&, Reply r) { r->result(); });
    answer("get.caller.feedback.topics", [this](const Ctx&, Reply r) { r->result(topics); });
    answer("add.caller.feedback", [this](const Ctx& c, Reply r) {
      // Echoes the sent model with an id and without messages; the first message follows in a call
      // of its own.
      Json stored = c.kwargs["model"];
      stored["id"] = "feedback/new";
      stored["messages"] = Json::array();
      r->result(Json::array({stored}));
    });
    answer("add.caller.feedback.message",
           [this](const Ctx&, Reply r) { heldMessages.push_back(std::move(r)); });
  }

  // A thread of the customer: three days ago two own messages and a reply, yesterday two
  // replies, today one own message.
  Json chatThread(const std::string& key, bool done = false) {
    // Times count back from the fixture's clock in whole days. Messages of the same day lie 60000
    // ms, one minute, apart.
    const std::int64_t now = clock.now();
    const std::int64_t old = now - 3 * kDayMs, yesterday = now - kDayMs;
    return {{"id", "feedback/" + key},
            {"key", key},
            {"createdAt", old},
            {"done", done},
            {"rating", 4},
            {"topics", Json::array({"Essen", "Qualität"})},
            {"messages", Json::array({message(old, "Das Essen war kalt.", kCustomer),
                                      message(old + 60000, "Schon zum zweiten Mal.", kCustomer),
                                      message(old + 120000, "Das tut uns leid!", "service"),
                                      message(yesterday, "Wir haben es geprüft.", "service"),
                                      message(yesterday + 60000, "Es lag am Wagen.", "service"),
                                      message(now, "Danke!", kCustomer)})}};
  }

  // The thread takes the way through the provider: it replaces the service's list, is loaded and
  // settled, and only then looked up by its key, since the lookup needs the loaded list.
  FeedbackChatScreen& openChat(const Json& thread) {
    threads = Json::array({thread});
    unawaited(feedback.getCallerFeedback(nullptr));
    settle();
    return open(std::make_unique<FeedbackChatScreen>(
                    feedback.getFeedback(thread["key"].get<std::string>())),
                900, 760);
  }

  // Collects the bubbles and leaves out other children such as the date chips. The pointers are
  // borrowed from the list, and a missing list gives an empty result.
  std::vector<ChatBubble*> bubbles() {
    std::vector<ChatBubble*> out;
    auto* list = dynamic_cast<Gtk::Container*>(Glib::wrap(named("feedback_chat_messages")));
    if (list == nullptr) return out;
    // In the order shown, top to bottom.
    for (Gtk::Widget* child : list->get_children())
      if (auto* bubble = dynamic_cast<ChatBubble*>(child)) out.push_back(bubble);
    return out;
  }

  // What the service would return now; a change reaches a screen only with the next load.
  Json threads = Json::array();
  Json topics = Json::array();
  // Open replies in the order of their calls.
  std::vector<Reply> heldMessages;
};

// Traced through the six messages: own, own again (follow-up), then the service (new sender).
// Yesterday's first reply has the same sender as the bubble before it, but a chip lies between
// them, so it starts a run and only the second is a follow-up. Today's own message starts the last
// run. Three days give three chips.
TEST_F(FeedbackScreenTest, ChipsSeparateTheDaysAndEndARunOfBubbles) {
  auto user = signedInCustomer();
  openChat(chatThread("t-1"));
  const auto shown = bubbles();
  ASSERT_EQ(shown.size(), 6u);
  std::vector<bool> followUps, own;
  for (ChatBubble* b : shown) {
    followUps.push_back(b->isFollowUp);
    own.push_back(b->isOwnMessage);
  }
  // The first message is old enough for a chip; a chip makes the next bubble a new run.
  EXPECT_EQ(followUps, (std::vector<bool>{false, true, false, false, true, false}));
  EXPECT_EQ(own, (std::vector<bool>{true, true, false, false, false, true}));
  EXPECT_EQ(allNamed("chat_date_chip").size(), 3u);
  EXPECT_TRUE(named("feedback_chat_input_bar"));
  EXPECT_TRUE(feedback.chatOpen);
  // The keyboard scrolls the messages with their pane, named by the thread's topics.
  EXPECT_TRUE(WidgetTester::hasTabStops(
      window,
      {{"scroll pane", "Essen / Qualität"}, {"text", "Nachricht"}, {"push button", "Absenden"}}));
  snapshots("feedback_chat");
}

TEST_F(FeedbackScreenTest, ADoneThreadShowsItsMessagesWithoutInput) {
  auto user = signedInCustomer();
  auto& chat = openChat(chatThread("t-done", true));
  EXPECT_EQ(bubbles().size(), 6u);
  EXPECT_FALSE(named("feedback_chat_input_bar"));
  // A done thread has no input at all, so input() is null and has to be checked before use.
  EXPECT_FALSE(chat.input());
  test::writeCheckedPng(GTK_WIDGET(window), "feedback_chat_done_light");
}

TEST_F(FeedbackScreenTest, TypedTextLeavesOnlyWhenSentAndASecondSendWaits) {
  auto user = signedInCustomer();
  auto& chat = openChat(chatThread("t-2"));
  ASSERT_TRUE(chat.input());
  chat.input()->get_buffer()->set_text("Noch eine Frage");
  click("feedback_chat_send");
  ASSERT_EQ(heldMessages.size(), 1u);
  EXPECT_EQ(lastKwargs["add.caller.feedback.message"]["message"], "Noch eine Frage");
  EXPECT_TRUE(chat.sending());
  // The first message is still unanswered, so this click must not produce a second call.
  click("feedback_chat_send");
  EXPECT_EQ(heldMessages.size(), 1u);

  // After an error the text must still be there, sending has to end so that another try is
  // possible, and a dialog tells of it.
  heldMessages[0]->error("wamp.error.runtime_error");
  settle();
  EXPECT_FALSE(chat.sending());
  EXPECT_EQ(chat.inputText(), "Noch eine Frage");
  ASSERT_TRUE(topDialog());
  test::writeCheckedPng(GTK_WIDGET(window), "feedback_chat_send_failed_light");
  host->popTop();
  settle();

  click("feedback_chat_send");
  ASSERT_EQ(heldMessages.size(), 2u);
  // Typed while it was on its way: stays for the next message.
  chat.input()->get_buffer()->insert(chat.input()->get_buffer()->end(), " und noch");
  heldMessages[1]->result();
  settle();
  // Only the part that was sent is removed: "Noch eine Frage und noch" less "Noch eine Frage"
  // leaves " und noch", with its leading blank.
  EXPECT_EQ(chat.inputText(), " und noch");
  EXPECT_FALSE(topDialog());
}

// While the connection is being restored the user has no session: what is sent then fails, the
// person is told so, and the text stays for another try.
TEST_F(FeedbackScreenTest, SendingWithoutAConnectionSaysSoAndKeepsTheText) {
  auto user = signedInCustomer();
  auto& chat = openChat(chatThread("t-3"));
  // The move leaves the user without a session, while this pointer keeps it alive to be put back
  // later.
  std::shared_ptr<wamp::Session> session = std::move(user->session);
  chat.input()->get_buffer()->set_text("Ist jemand da?");
  click("feedback_chat_send");
  settle();
  // The call never reached the service, so there is no reply to hold.
  EXPECT_TRUE(heldMessages.empty());
  ASSERT_TRUE(topDialog());
  EXPECT_TRUE(textShown("Fehler beim Hinzufügen der Feedback-Nachricht!"));
  EXPECT_EQ(chat.inputText(), "Ist jemand da?");
  EXPECT_FALSE(chat.sending());
  host->popTop();
  settle();

  user->session = session;
  // The text is not typed again: the one kept from the failed try goes out.
  click("feedback_chat_send");
  EXPECT_EQ(heldMessages.size(), 1u);
}

TEST_F(FeedbackScreenTest, ANewThreadWithoutAConnectionSaysSoAndStaysAPlaceholder) {
  auto user = signedInCustomer();
  // Creates a thread that exists only here. It has a key to be found by, but no id until the
  // service has stored it.
  const std::string key = feedback.addEmptyFeedback(3, {topic("bill")});
  auto& chat = open(std::make_unique<FeedbackChatScreen>(feedback.getFeedback(key)));
  std::shared_ptr<wamp::Session> session = std::move(user->session);
  chat.input()->get_buffer()->set_text("Die Rechnung stimmt nicht.");
  click("feedback_chat_send");
  settle();
  // The failure comes before the thread is stored, so the stub is not called and the id checked
  // below stays unset.
  EXPECT_EQ(callCount("add.caller.feedback"), 0u);
  ASSERT_TRUE(topDialog());
  EXPECT_TRUE(textShown("Fehler beim Speichern des Feedbacks!"));
  EXPECT_EQ(chat.inputText(), "Die Rechnung stimmt nicht.");
  EXPECT_FALSE(chat.shownFeedback()->id);
  // The loading flag has to be lowered on the failing way as well, or the list would count as
  // loading from then on.
  EXPECT_FALSE(feedback.isLoading);
  user->session = session;
}

TEST_F(FeedbackScreenTest, AChatWithAnUnknownKeyShowsOnlyTheBackground) {
  auto user = signedInCustomer();
  {
    // No thread belongs to this key. The screen must still open without one, and it counts as an
    // open chat all the same.
    auto& chat = open(std::make_unique<FeedbackChatScreen>(feedback.getFeedback("nope")), 600, 500);
    EXPECT_FALSE(chat.input());
    EXPECT_FALSE(named("feedback_chat_column"));
    EXPECT_TRUE(feedback.chatOpen);
  }
  // The block above has ended, so the reference to the chat is gone before its window is
  // destroyed. The pointer is cleared because it would dangle, and pump() lets pending events run
  // before the flag is read.
  gtk_widget_destroy(GTK_WIDGET(window));
  window = nullptr;
  test::WidgetTester::pump();
  EXPECT_FALSE(feedback.chatOpen);
}

TEST_F(FeedbackScreenTest, TheListShowsEveryStateAndOpensAThreadByItsEncodedKey) {
  RecordingRouter recording;
  auto user = signedInCustomer();
  // The key holds a slash, a blank and a question mark, so a route built without escaping would
  // not lead back to it.
  Json unread = chatThread("neu/1 ?");
  unread["hasUnreadReceiverMessages"] = true;
  unread["rating"] = 6;
  Json done = chatThread("t-done", true);
  done["topics"] = Json::array({"Abrechnung", "Abrechnung"});
  done["rating"] = 1;
  threads = Json::array({unread, chatThread("t-open"), done});
  auto& screen = open(std::make_unique<FeedbackScreen>());
  ASSERT_EQ(screen.shownFeedbacks().size(), 3u);
  EXPECT_TRUE(named("feedback_thread_2"));
  EXPECT_TRUE(named("feedback_add"));
  snapshots("feedback_screen");
  tap("feedback_thread_0");
  EXPECT_EQ(recording.location(), "/login/feedback/neu%2F1%20%3F");
  // The location carries the encoded key, the path parameter the decoded one, which is the key to
  // look the thread up by.
  EXPECT_EQ(recording.router->state().pathParameters.at("id"), "neu/1 ?");
}

// Marks a widget as built before an event, so that one built anew cannot pass for it.
void markBuilt(Gtk::Widget& widget) {
  // The mark is the widget's own address, stored on its GObject and so gone together with it.
  g_object_set_data(G_OBJECT(widget.gobj()), "mensalo-test-built-first", &widget);
}
bool builtBefore(Gtk::Widget& widget) {
  // A new widget has no mark even if it was given the address of a destroyed one, which comparing
  // pointers alone could not tell apart.
  return g_object_get_data(G_OBJECT(widget.gobj()), "mensalo-test-built-first") == &widget;
}

// A thread that grows builds only its new bubble; a reload that changes one thread of the list
// builds only that thread's tile.
TEST_F(FeedbackScreenTest, AnEventBuildsOnlyTheBubblesAndTilesItChanged) {
  auto user = signedInCustomer();
  Json thread = chatThread("t-1");
  openChat(thread);
  for (ChatBubble* bubble : bubbles())
    markBuilt(*bubble);
  thread["messages"].push_back(message(clock.now() + 1000, "Gern geschehen.", "service"));
  threads = Json::array({thread});
  unawaited(feedback.getCallerFeedback(nullptr));
  settle();
  const auto shown = bubbles();
  ASSERT_EQ(shown.size(), 7u);
  // The six older bubbles must be the same widgets as before, not equal copies; only index 6 may
  // be new.
  for (std::size_t i = 0; i < 6; ++i)
    EXPECT_TRUE(builtBefore(*shown[i])) << i;
  EXPECT_FALSE(builtBefore(*shown[6]));
  EXPECT_EQ(shown[6]->message.message, "Gern geschehen.");

  threads = Json::array({chatThread("t-a"), chatThread("t-b"), chatThread("t-c")});
  auto& list = open(std::make_unique<FeedbackScreen>());
  ASSERT_EQ(list.shownFeedbacks().size(), 3u);
  for (const char* name : {"feedback_thread_0", "feedback_thread_1", "feedback_thread_2"})
    markBuilt(*Glib::wrap(named(name)));
  Json rated = chatThread("t-b");
  rated["rating"] = 2;
  // The order is reversed and t-b's rating goes from 4 to 2. All three tiles were marked, so one
  // that merely changed its place still passes, and just the middle one has to be new. The times
  // come from clock.now(), so the unchanged threads are equal only while the clock stands still.
  threads = Json::array({chatThread("t-c"), rated, chatThread("t-a")});
  unawaited(feedback.getCallerFeedback(&list));
  settle();
  ASSERT_EQ(list.shownFeedbacks().size(), 3u);
  EXPECT_EQ(list.shownFeedbacks()[0]->key, "t-c");
  EXPECT_TRUE(builtBefore(*Glib::wrap(named("feedback_thread_0"))));
  EXPECT_FALSE(builtBefore(*Glib::wrap(named("feedback_thread_1"))));
  EXPECT_TRUE(builtBefore(*Glib::wrap(named("feedback_thread_2"))));
  test::writeCheckedPng(GTK_WIDGET(window), "feedback_list_after_a_reload");
}

TEST_F(FeedbackScreenTest, AReloadWithAnItemThatIsNoMapShowsItsErrorAndKeepsTheList) {
  auto user = signedInCustomer();
  threads = Json::array({chatThread("t-open")});
  auto& screen = open(std::make_unique<FeedbackScreen>());
  ASSERT_EQ(screen.shownFeedbacks().size(), 1u);
  // The first item is valid, the second a plain string. The reload is refused as a whole: t-new is
  // not taken over, and the list still shows t-open.
  threads = Json::array({chatThread("t-new"), "kein Thread"});
  unawaited(feedback.getCallerFeedback(&screen));
  settle();
  ASSERT_TRUE(topDialog());
  EXPECT_TRUE(textShown("Fehler beim Laden der Feedbacks!"));
  test::writeCheckedPng(GTK_WIDGET(window), "feedback_reload_failed_light");
  ASSERT_EQ(screen.shownFeedbacks().size(), 1u);
  EXPECT_EQ(screen.shownFeedbacks()[0]->key, "t-open");
}

TEST_F(FeedbackScreenTest, TheNewFeedbackDialogBuildsThePathAndTheRating) {
  RecordingRouter recording;
  auto user = signedInCustomer();
  // Three levels on one branch and a root without sub-topics, so both a descent and a shorter path
  // can be chosen.
  topics = Json::array(
      {{{"id", "food"},
        {"name", "Essen"},
        {"subTopic",
         Json::array({{{"id", "taste"},
                       {"name", "Geschmack"},
                       {"subTopic", Json::array({{{"id", "salt"}, {"name", "Zu salzig"}}})}},
                      {{"id", "amount"}, {"name", "Menge"}}})}},
       {{"id", "bill"}, {"name", "Abrechnung"}}});
  open(std::make_unique<FeedbackScreen>());
  tap("feedback_add");
  auto* dialog = dynamic_cast<FeedbackAddDialog*>(Glib::wrap(named("feedback_add_dialog")));
  ASSERT_TRUE(dialog);
  // The dialog opens with a complete path, the first root and then each first sub-topic.
  EXPECT_EQ(idsOf(dialog->selectionPath()), "food>taste>salt");
  // One drop-down per level down to the leaf.
  EXPECT_TRUE(named("feedback_topic_2"));
  const test::TabStop topic{"combo box", "Bitte wählen Sie ein Thema!"};
  EXPECT_TRUE(WidgetTester::hasTabStops(window, {topic,
                                                 topic,
                                                 topic,
                                                 {"push button", "1 / 6"},
                                                 {"push button", "2 / 6"},
                                                 {"push button", "3 / 6"},
                                                 {"push button", "4 / 6"},
                                                 {"push button", "5 / 6"},
                                                 {"push button", "6 / 6"},
                                                 {"push button", "BITTE WÄHLEN SIE EIN THEMA!"},
                                                 {"push button", "Schließen"}}));
  EXPECT_EQ(dialog->rating(), 1);
  // Buttons count from 0 and ratings from 1, so button 2 gives 3 and button 5 the highest rating,
  // 6. A lower star can be chosen again afterwards.
  click("feedback_star_button_2");
  EXPECT_EQ(dialog->rating(), 3);
  test::writeCheckedPng(GTK_WIDGET(window), "feedback_add_dialog_light");
  click("feedback_star_button_0");
  EXPECT_EQ(dialog->rating(), 1);
  click("feedback_star_button_5");
  EXPECT_EQ(dialog->rating(), 6);

  // Entry 1 on the second level is amount. It has no sub-topics, so the drop-down below it has to
  // go, and salt must not linger in the path.
  ASSERT_TRUE(test::chooseInDropDown(named("feedback_topic_1"), 1));
  settle();
  EXPECT_EQ(idsOf(dialog->selectionPath()), "food>amount");
  EXPECT_FALSE(named("feedback_topic_2"));

  // Submitting stores nothing at the service yet: it puts a placeholder without an id at the front
  // of the list and goes to its chat, whose route needs only the key.
  click("default_dialog_submit");
  EXPECT_FALSE(named("feedback_add_dialog"));
  ASSERT_FALSE(feedback.feedbackList.empty());
  const auto& placeholder = feedback.feedbackList.front();
  EXPECT_EQ(placeholder->rating, 6);
  EXPECT_EQ(placeholder->topicIds, (std::vector<std::string>{"food", "amount"}));
  EXPECT_FALSE(placeholder->id);
  EXPECT_EQ(recording.location(), FeedbackScreen::routeOf(*placeholder));
}

TEST_F(FeedbackScreenTest, ANewThreadIsStoredWithItsFirstMessage) {
  auto user = signedInCustomer();
  const std::string key = feedback.addEmptyFeedback(3, {topic("bill")});
  auto& chat = open(std::make_unique<FeedbackChatScreen>(feedback.getFeedback(key)));
  EXPECT_TRUE(bubbles().empty());
  // A thread without an id is unknown to the service, so opening it must not mark it as read
  // there.
  EXPECT_EQ(callCount("set.caller.feedback.as.read"), 0u);
  chat.input()->get_buffer()->set_text(" ");
  click("feedback_chat_send");
  // Only the empty text is refused: whitespace is sent.
  EXPECT_EQ(callCount("add.caller.feedback"), 1u);
  EXPECT_EQ(lastKwargs["add.caller.feedback"]["model"]["rating"], 3);
  // Two calls follow from one click: the thread is stored first, and the id from that answer,
  // "feedback/new", addresses the message. The message itself is still unanswered here, yet the
  // thread shown already has its id.
  ASSERT_EQ(heldMessages.size(), 1u);
  EXPECT_EQ(lastKwargs["add.caller.feedback.message"]["id"], "feedback/new");
  EXPECT_EQ(chat.shownFeedback()->id, "feedback/new");
}

}  // namespace
}  // namespace mensalo::testing

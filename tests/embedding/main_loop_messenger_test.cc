/*
 * Exercises the messenger that carries method calls between the two sides over GLib's default main
 * context. A call only queues work: the handler runs and the reply arrives while the context is
 * iterated, so each case makes its calls first and then pumps until the replies are there. The
 * cases cover the three kinds of reply, success, error and not implemented, and the last one
 * follows them into the futures and exceptions that application code sees.
 */
#include "mensalo/embedding/main_loop_messenger.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

#include "src/channels/platform_channel.h"

namespace mensalo::embedding {
namespace {

// Runs the default main context until `done` holds (bounded, so that a lost reply fails the
// test instead of hanging it).
template <typename Pred>
bool pumpUntil(Pred done) {
  // FALSE keeps an iteration from blocking when nothing is ready. The bound counts rounds, not
  // time, so a wait on something slow outside this thread could use it up early.
  for (int i = 0; i < 100000 && !done(); ++i)
    g_main_context_iteration(nullptr, FALSE);
  // Asked once more, since the last permitted iteration may have been the one that fulfilled it.
  return done();
}

// Runs whatever is ready now, including work queued by that work, and returns when the context has
// nothing pending. It shows that something does not happen, where pumpUntil waits for something
// that does.
void pumpAll() {
  while (g_main_context_pending(nullptr))
    g_main_context_iteration(nullptr, FALSE);
}

TEST(MainLoopMessengerTest, RoundTripCarriesJsonAndBytesAndIsAsynchronous) {
  MainLoopMessenger messenger;
  Json received;
  std::string receivedMethod;
  messenger.setMethodHandler("test/echo", [&](const std::string& method, const Json& arguments,
                                              std::shared_ptr<MethodResult> result) {
    receivedMethod = method;
    received = arguments;
    result->success({{"echo", arguments["bytes"]}, {"count", 2}});
  });
  // The bytes hold a zero, which would end a C string, and 0xff, which UTF-8 never contains, so
  // they survive only if carried as binary. The umlauts do the same check for text beyond ASCII.
  Json arguments = {{"text", "Grüße"}, {"bytes", Json::binary({0x00, 0xff, 0x10})}};
  std::optional<MethodResponse> reply;
  messenger.invokeMethod("test/echo", "ping", arguments,
                         [&](const MethodResponse& r) { reply = r; });
  EXPECT_FALSE(reply.has_value());
  // A default Json is null, so this still being null shows that the handler has not yet assigned
  // it.
  EXPECT_TRUE(received.is_null()) << "the handler must not run inside invokeMethod";
  ASSERT_TRUE(pumpUntil([&] { return reply.has_value(); }));
  EXPECT_EQ(receivedMethod, "ping");
  EXPECT_EQ(received, arguments);
  ASSERT_EQ(reply->kind, MethodResponse::Kind::success);
  ASSERT_TRUE(reply->result["echo"].is_binary());
  const std::vector<std::uint8_t>& bytes = reply->result["echo"].get_binary();
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x00, 0xff, 0x10}));
  EXPECT_EQ(reply->result["count"], 2);
}

TEST(MainLoopMessengerTest, ErrorReplyKeepsCodeMessageAndDetails) {
  MainLoopMessenger messenger;
  messenger.setMethodHandler(
      "test/fail", [](const std::string&, const Json&, std::shared_ptr<MethodResult> result) {
        result->error("denied", "Access denied", {{"path", "/x"}});
      });
  std::optional<MethodResponse> reply;
  messenger.invokeMethod("test/fail", "go", nullptr, [&](const MethodResponse& r) { reply = r; });
  ASSERT_TRUE(pumpUntil([&] { return reply.has_value(); }));
  EXPECT_EQ(reply->kind, MethodResponse::Kind::error);
  EXPECT_EQ(reply->code, "denied");
  EXPECT_EQ(reply->message, "Access denied");
  EXPECT_EQ(reply->details, (Json{{"path", "/x"}}));
}

TEST(MainLoopMessengerTest, ChannelWithoutHandlerAnswersNotImplementedLater) {
  MainLoopMessenger messenger;
  std::optional<MethodResponse> reply;
  messenger.invokeMethod("mensalo/push", "getToken", nullptr,
                         [&](const MethodResponse& r) { reply = r; });
  // Even with nobody to ask, the reply must not come inside the call, so that callers can rely on
  // one order of events whether or not a handler exists.
  EXPECT_FALSE(reply.has_value());
  ASSERT_TRUE(pumpUntil([&] { return reply.has_value(); }));
  EXPECT_EQ(reply->kind, MethodResponse::Kind::notImplemented);
}

TEST(MainLoopMessengerTest, OnlyTheFirstAnswerCounts) {
  MainLoopMessenger messenger;
  messenger.setMethodHandler(
      "test/twice", [](const std::string&, const Json&, std::shared_ptr<MethodResult> result) {
        result->success(1);
        result->error("late", "too late");
        result->success(2);
      });
  // A list instead of an optional, because a later reply would overwrite an optional unnoticed.
  std::vector<MethodResponse> replies;
  messenger.invokeMethod("test/twice", "m", nullptr,
                         [&](const MethodResponse& r) { replies.push_back(r); });
  pumpUntil([&] { return !replies.empty(); });
  // The wait above stops at the first reply. Emptying the context gives the other two answers
  // their chance to arrive before the replies are counted.
  pumpAll();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].result, 1);
}

TEST(MainLoopMessengerTest, ThrowingHandlerBecomesAnErrorReply) {
  MainLoopMessenger messenger;
  // The exception must not escape into the main loop, which is C code. Its what() text becomes the
  // message of the error reply.
  messenger.setMethodHandler("test/throw",
                             [](const std::string&, const Json&, std::shared_ptr<MethodResult>) {
                               throw std::runtime_error("handler broke");
                             });
  std::optional<MethodResponse> reply;
  messenger.invokeMethod("test/throw", "m", nullptr, [&](const MethodResponse& r) { reply = r; });
  ASSERT_TRUE(pumpUntil([&] { return reply.has_value(); }));
  EXPECT_EQ(reply->kind, MethodResponse::Kind::error);
  EXPECT_EQ(reply->message, "handler broke");
}

TEST(MainLoopMessengerTest, RemovedHandlerAndGoneMessengerAnswerNotImplemented) {
  // Declared outside the block because the reply callbacks write to it after the messenger is
  // gone.
  std::vector<MethodResponse::Kind> kinds;
  {
    MainLoopMessenger messenger;
    messenger.setMethodHandler("test/x", [](const std::string&, const Json&,
                                            std::shared_ptr<MethodResult> r) { r->success(); });
    // A null handler removes the one set before, so the call that follows finds none.
    messenger.setMethodHandler("test/x", nullptr);
    messenger.invokeMethod("test/x", "m", nullptr,
                           [&](const MethodResponse& r) { kinds.push_back(r.kind); });
    messenger.setMethodHandler("test/y", [](const std::string&, const Json&,
                                            std::shared_ptr<MethodResult> r) { r->success(); });
    // This handler is still set when the call is made, but the block ends before the context is
    // iterated. The request outlives its messenger and must still be answered, without the
    // handler's success.
    messenger.invokeMethod("test/y", "m", nullptr,
                           [&](const MethodResponse& r) { kinds.push_back(r.kind); });
  }
  ASSERT_TRUE(pumpUntil([&] { return kinds.size() == 2; }));
  EXPECT_EQ(kinds[0], MethodResponse::Kind::notImplemented);
  EXPECT_EQ(kinds[1], MethodResponse::Kind::notImplemented);
}

// The application's side: invokeMethod through the messenger completes its future with the
// result, a PlatformException or a MissingPluginException.
TEST(MainLoopMessengerTest, ApplicationCallsCompleteTheirFutures) {
  MainLoopMessenger messenger;
  MessengerChannelInvoker invoker(&messenger);
  // The free function invokeMethod goes through the current invoker, so this has to come before
  // the first call below.
  ChannelInvoker::setCurrent(&invoker);
  messenger.setMethodHandler(
      "test/ok", [](const std::string&, const Json& a, std::shared_ptr<MethodResult> r) {
        r->success(a["n"]);
      });
  messenger.setMethodHandler("test/err",
                             [](const std::string&, const Json&, std::shared_ptr<MethodResult> r) {
                               r->error("code7", "broken", "detail");
                             });
  auto ok = invokeMethod("test/ok", "m", {{"n", 41}});
  auto err = invokeMethod("test/err", "m");
  auto missing = invokeMethod("mensalo/biometrics", "authenticate");
  // All three are pending together and complete only while the context runs. The values are read
  // after that.
  ASSERT_TRUE(pumpUntil([&] { return ok.isReady() && err.isReady() && missing.isReady(); }));
  ChannelInvoker::setCurrent(nullptr);
  EXPECT_EQ(ok.value(), 41);
  // A try block rather than EXPECT_THROW, since the fields of the exception are checked too. The
  // failure after value() catches the case in which nothing is thrown.
  try {
    err.value();
    ADD_FAILURE() << "expected a PlatformException";
  } catch (const PlatformException& e) {
    EXPECT_EQ(e.code, "code7");
    EXPECT_EQ(e.message, "broken");
    EXPECT_EQ(e.details, "detail");
  }
  try {
    missing.value();
    ADD_FAILURE() << "expected a MissingPluginException";
  } catch (const MissingPluginException& e) {
    EXPECT_EQ(e.channel, "mensalo/biometrics");
    EXPECT_EQ(e.method, "authenticate");
  }
}

}  // namespace
}  // namespace mensalo::embedding

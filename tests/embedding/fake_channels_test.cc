/*
 * Checks the fake that answers channel calls in tests. While it lives it is the current invoker,
 * so the free function invokeMethod reaches its handlers, and the replies complete their futures
 * only when the virtual clock is drained.
 */
#include "tests/support/fake_channels.h"

#include <gtest/gtest.h>

#include "mensalo/async/virtual_clock.h"

namespace mensalo::test {
namespace {

TEST(FakeChannelsTest, AnswersLaterThroughTheSchedulerAndRecordsCalls) {
  VirtualClock clock;
  FakeChannels channels;
  channels.on("c", "double", [](const Json& a) {
    return embedding::MethodResponse::success(a["n"].get<int>() * 2);
  });
  // The future is still open right after the call; draining the clock runs the handler's answer
  // through, 21 * 2 = 42.
  auto result = invokeMethod("c", "double", {{"n", 21}});
  EXPECT_FALSE(result.isReady());
  clock.drain();
  ASSERT_TRUE(result.hasValue());
  EXPECT_EQ(result.value(), 42);
  ASSERT_EQ(channels.callsTo("c", "double").size(), 1u);
  EXPECT_EQ(channels.calls()[0].arguments, (Json{{"n", 21}}));
}

TEST(FakeChannelsTest, ErrorsAndMissingHandlersFailTheCall) {
  VirtualClock clock;
  FakeChannels channels;
  channels.onError("c", "bad", "denied", "no access");
  auto error = invokeMethod("c", "bad");
  auto missing = invokeMethod("c", "unknown");
  clock.drain();
  EXPECT_THROW(error.value(), PlatformException);
  EXPECT_THROW(missing.value(), MissingPluginException);
}

TEST(FakeChannelsTest, DeferredRepliesArriveWhenTheTestAnswers) {
  VirtualClock clock;
  FakeChannels channels;
  std::function<void(const embedding::MethodResponse&)> pending;
  channels.onDeferred("c", "wait", [&](const Json&, auto reply) { pending = reply; });
  auto result = invokeMethod("c", "wait");
  clock.drain();
  EXPECT_FALSE(result.isReady());
  ASSERT_TRUE(pending);
  pending(embedding::MethodResponse::success("done"));
  // A second answer must change nothing: the future keeps "done".
  pending(embedding::MethodResponse::success("twice"));
  clock.drain();
  EXPECT_EQ(result.value(), "done");
}

TEST(FakeChannelsTest, RestoresThePreviousInvokerWhenDestroyed) {
  // Fakes nest like a stack, each giving back the invoker it found, so they have to end in reverse
  // order of their creation.
  ChannelInvoker* before = ChannelInvoker::current();
  {
    FakeChannels outer;
    {
      FakeChannels inner;
      EXPECT_EQ(ChannelInvoker::current(), &inner);
    }
    EXPECT_EQ(ChannelInvoker::current(), &outer);
  }
  EXPECT_EQ(ChannelInvoker::current(), before);
}

}  // namespace
}  // namespace mensalo::test

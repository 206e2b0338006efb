/*
 * Checks that Broadcast queues values, errors and its closing for the listeners and delivers them
 * when the virtual clock is drained, not while the emitter is still running. Who hears an event
 * depends on two moments: a listener must have joined before the event was added, and its
 * subscription must still exist at delivery.
 */
#include "mensalo/async/broadcast.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "mensalo/async/virtual_clock.h"

namespace mensalo {
namespace {

TEST(BroadcastTest, DeliversInOrderAndAfterTheEmitterHasGoneOn) {
  VirtualClock clock;
  Broadcast<int> b;
  std::vector<int> seen;
  auto sub = b.listen([&](int v) { seen.push_back(v); });
  b.add(1);
  b.add(2);
  b.add(3);
  // Nothing may arrive during add, so an emitter is not interrupted by its own listeners.
  EXPECT_TRUE(seen.empty());
  clock.drain();
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST(BroadcastTest, DestroyedSubscriptionHearsNothingQueued) {
  VirtualClock clock;
  Broadcast<int> b;
  std::vector<int> seen;
  {
    // The subscription ends with this block, after the event was queued but before delivery, and
    // that is enough to cancel it.
    auto sub = b.listen([&](int v) { seen.push_back(v); });
    b.add(1);
  }
  clock.drain();
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(b.hasListener());
}

TEST(BroadcastTest, ListenerJoiningLateMissesEarlierEvents) {
  VirtualClock clock;
  Broadcast<std::string> b;
  std::vector<std::string> first, second;
  auto s1 = b.listen([&](const std::string& v) { first.push_back(v); });
  b.add("a");
  // Joins while "a" is still queued, yet hears only "b": the receivers are settled when an event
  // is added, not when it is delivered.
  auto s2 = b.listen([&](const std::string& v) { second.push_back(v); });
  b.add("b");
  clock.drain();
  EXPECT_EQ(first, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(second, (std::vector<std::string>{"b"}));
}

TEST(BroadcastTest, ErrorsDoNotEndTheStreamAndCloseEndsIt) {
  VirtualClock clock;
  Broadcast<int> b;
  std::vector<std::string> log;
  auto sub = b.listen([&](int v) { log.push_back("v" + std::to_string(v)); },
                      [&](std::exception_ptr) { log.push_back("e"); },
                      [&]() { log.push_back("done"); });
  b.add(1);
  b.addError(std::make_exception_ptr(std::runtime_error("x")));
  b.add(2);
  // Events queued before the close still arrive, then the done call. The 3 added afterwards is
  // dropped without an error.
  b.close();
  b.add(3);
  clock.drain();
  EXPECT_EQ(log, (std::vector<std::string>{"v1", "e", "v2", "done"}));
}

// A listener that throws keeps no other from the event; its exception still reaches the caller
// that runs the delivery.
TEST(BroadcastTest, AThrowingListenerKeepsTheEventFromNoOther) {
  VirtualClock clock;
  Broadcast<int> b;
  std::vector<std::string> seen;
  auto first = b.listen([&](int v) { seen.push_back("first " + std::to_string(v)); });
  auto thrower = b.listen([&](int) -> void { throw std::runtime_error("gone"); });
  // Registered after the throwing listener, so it would miss the 7 if the exception ended the
  // delivery at once.
  auto last = b.listen([&](int v) { seen.push_back("last " + std::to_string(v)); });
  b.add(7);
  EXPECT_THROW(clock.drain(), std::runtime_error);
  EXPECT_EQ(seen, (std::vector<std::string>{"first 7", "last 7"}));
}

TEST(BroadcastTest, StreamHandleListensLikeTheBroadcast) {
  VirtualClock clock;
  Broadcast<int> b;
  // The handle is taken before the event is added, and listening through it joins the same
  // broadcast.
  Stream<int> s = b.stream();
  int got = 0;
  auto sub = s.listen([&](int v) { got = v; });
  b.add(7);
  clock.drain();
  EXPECT_EQ(got, 7);
}

}  // namespace
}  // namespace mensalo

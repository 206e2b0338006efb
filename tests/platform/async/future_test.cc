/*
 * Runs futures, promises and coroutines against a virtual clock, so that time passes and queued
 * work runs when the test asks for it. A test sets up the clock before it waits on anything,
 * completes a promise or lets a delay elapse, and then drains the loop, since awaiters resume from
 * there and not inside setValue. The second group puts a time limit around a future and checks
 * which of the two comes first.
 */
#include "mensalo/async/future.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "mensalo/async/timeout.h"
#include "mensalo/async/virtual_clock.h"

namespace mensalo {
namespace {

Future<int> answerLater(Promise<int> p) {
  // The caller keeps its own copy of the promise; completing that copy ends this wait, so copies
  // share one state.
  co_return co_await p.future() + 1;
}

Future<std::string> failing() {
  // Waiting first makes the throw happen after the call has returned, so the error has to travel
  // through the future.
  co_await delay(10);
  throw std::runtime_error("boom");
}

// The second wait meets a future that is already complete and must give the same value again: 0 +
// 20 + 20 = 40. The target of sum has to outlive the coroutine.
Future<void> awaitTwice(Future<int> f, int* sum) {
  *sum += co_await f;
  *sum += co_await f;
}

TEST(FutureTest, AwaitedTwiceByTwoCoroutinesGivesBothTheValue) {
  VirtualClock clock;
  Promise<int> p;
  int a = 0, b = 0;
  auto fa = awaitTwice(p.future(), &a);
  auto fb = awaitTwice(p.future(), &b);
  p.setValue(20);
  EXPECT_EQ(a, 0) << "awaiters must not resume inside setValue";
  clock.drain();
  EXPECT_EQ(a, 40);
  EXPECT_EQ(b, 40);
  EXPECT_TRUE(fa.hasValue());
  EXPECT_TRUE(fb.hasValue());
}

TEST(FutureTest, ExceptionTravelsThroughCoAwait) {
  VirtualClock clock;
  auto f = failing();
  EXPECT_FALSE(f.isReady());
  clock.advance(10);
  ASSERT_TRUE(f.hasError());
  EXPECT_THROW(f.value(), std::runtime_error);
}

TEST(FutureTest, CoroutineRunsEagerlyUntilItsFirstWait) {
  VirtualClock clock;
  Promise<int> p;
  auto f = answerLater(p);
  EXPECT_FALSE(f.isReady());
  p.setValue(1);
  clock.drain();
  EXPECT_EQ(f.value(), 2);
}

TEST(FutureTest, ReadyFutureStillResumesFromTheLoop) {
  VirtualClock clock;
  bool resumed = false;
  // The closure has a name because the coroutine reaches resumed through it; a temporary closure
  // would be gone by the time the body resumes.
  auto body = [&]() -> Future<void> {
    co_await Future<int>::ready(5);
    resumed = true;
  };
  auto f = body();
  EXPECT_FALSE(resumed);
  clock.drain();
  EXPECT_TRUE(resumed);
}

TEST(FutureTest, SecondCompletionIsRefused) {
  VirtualClock clock;
  Promise<void> p;
  p.setValue();
  EXPECT_THROW(p.setValue(), FutureAlreadyCompleted);
}

TEST(FutureTest, ValueBeforeCompletionThrows) {
  Promise<int> p;
  EXPECT_THROW(p.future().value(), FutureNotReady);
}

// A continuation waiting on a future that never completes goes with the future's last handle,
// and with it whatever it holds.
TEST(FutureTest, ThenOnAFutureThatNeverCompletesKeepsNothingAlive) {
  VirtualClock clock;
  std::weak_ptr<Future<int>::State> state;
  auto held = std::make_shared<int>(1);
  std::weak_ptr<int> heldByContinuation = held;
  {
    Promise<int> never;
    state = never.future().state();
    never.future().then([held](const Future<int>&) {});
    // From here the copy captured by the continuation is the only owner, so heldByContinuation
    // expires exactly when the continuation is destroyed.
    held.reset();
  }
  clock.drain();
  EXPECT_TRUE(state.expired());
  EXPECT_TRUE(heldByContinuation.expired());
}

TEST(FutureTest, ThenRunsOnceCompletedThoughNobodyElseHoldsTheFuture) {
  VirtualClock clock;
  struct Case {
    const char* name;
    bool completeBeforeThen;
  };
  for (const Case& c : {Case{"waiting", false}, Case{"already done", true}}) {
    std::optional<int> seen;
    {
      // The promise goes at the end of this block, before the drain, so the queued continuation
      // alone has to keep the value readable.
      Promise<int> p;
      if (c.completeBeforeThen) p.setValue(4);
      p.future().then([&](const Future<int>& f) { seen = f.value(); });
      if (!c.completeBeforeThen) p.setValue(4);
    }
    clock.drain();
    EXPECT_EQ(seen, 4) << c.name;
  }
}

TEST(WithTimeoutTest, ResultWithinTheLimitPassesAndCancelsTheTimer) {
  VirtualClock clock;
  Promise<int> p;
  auto limited = withTimeout(p.future(), 40000);
  // One short of the limit, so the result still counts; the empty timer list below shows that the
  // limit's own timer went with it.
  clock.advance(39999);
  p.setValue(7);
  clock.drain();
  ASSERT_TRUE(limited.hasValue());
  EXPECT_EQ(limited.value(), 7);
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST(WithTimeoutTest, LateResultFailsWithTimeoutAndStaysReadableOnTheOriginal) {
  VirtualClock clock;
  Promise<int> p;
  auto original = p.future();
  auto limited = withTimeout(original, 40000);
  clock.advance(40000);
  ASSERT_TRUE(limited.hasError());
  EXPECT_THROW(limited.value(), TimeoutError);
  // The late value reaches the original future, while limited keeps the timeout it already failed
  // with.
  p.setValue(3);
  clock.drain();
  EXPECT_EQ(original.value(), 3);
  EXPECT_THROW(limited.value(), TimeoutError);
}

TEST(WithTimeoutTest, FailureWithinTheLimitPassesUnchanged) {
  VirtualClock clock;
  auto limited = withTimeout(failing(), 40000);
  clock.advance(10);
  EXPECT_THROW(limited.value(), std::runtime_error);
  try {
    limited.value();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "boom");
  }
}

TEST(WithTimeoutTest, FiresEvenWhenNobodyHoldsTheOriginalFuture) {
  VirtualClock clock;
  Future<void> limited;
  {
    // Destroyed without being completed, which leaves the timer as the only thing that can end
    // limited.
    Promise<void> dropped;
    limited = withTimeout(dropped.future(), 5000);
  }
  clock.advance(5000);
  EXPECT_TRUE(limited.hasError());
}

}  // namespace
}  // namespace mensalo

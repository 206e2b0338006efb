/*
 * Checks the virtual clock as a scheduler and the restartable Timer on top of it. Timers fire
 * while the clock is advanced, and work posted by a callback runs before the next timer is due.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mensalo/async/scheduler.h"
#include "mensalo/async/virtual_clock.h"

namespace mensalo {
namespace {

TEST(VirtualClockTest, FiresTimersInTimeOrderAndDrainsPostedWorkBetween) {
  VirtualClock clock;
  std::vector<std::string> log;
  // Registered first but due later, so the order in the log comes from the times.
  clock.after(200, [&]() { log.push_back("200"); });
  clock.after(100, [&]() {
    log.push_back("100");
    clock.post([&]() { log.push_back("posted@" + std::to_string(clock.now() % 1000)); });
  });
  clock.advance(150);
  EXPECT_EQ(log, (std::vector<std::string>{"100", "posted@100"}));
  clock.advance(50);
  EXPECT_EQ(log.back(), "200");
}

TEST(VirtualClockTest, CancelledTimerNeverFires) {
  VirtualClock clock;
  bool fired = false;
  TimerId id = clock.after(10, [&]() { fired = true; });
  clock.cancel(id);
  clock.advance(100);
  EXPECT_FALSE(fired);
}

TEST(TimerTest, RestartReplacesThePendingRunAndDestructionCancels) {
  VirtualClock clock;
  int fired = 0;
  {
    Timer t;
    t.start(100, [&]() { ++fired; });
    clock.advance(50);
    // Now due at 150: nothing has fired at 110, though the first run was due at 100, and 150 adds
    // 10.
    t.start(100, [&]() { fired += 10; });
    clock.advance(60);
    EXPECT_EQ(fired, 0);
    clock.advance(40);
    EXPECT_EQ(fired, 10);
    EXPECT_FALSE(t.isActive());
    t.start(10, [&]() { ++fired; });
  }
  clock.advance(100);
  EXPECT_EQ(fired, 10);
}

TEST(VirtualClockTest, InstallsItselfAsCurrentScheduler) {
  VirtualClock clock;
  EXPECT_EQ(&Scheduler::current(), &clock);
}

}  // namespace
}  // namespace mensalo

namespace mensalo {
namespace {

TEST(TimerTest, TimerOutlivingItsVirtualClockCancelsSafely) {
  Timer t;
  {
    // Declared inside the block so that the timer is still active when its clock goes.
    VirtualClock clock;
    t.start(100, []() {});
  }
  t.cancel();
  EXPECT_FALSE(t.isActive());
}

}  // namespace
}  // namespace mensalo

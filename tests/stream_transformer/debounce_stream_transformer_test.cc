/*
 * Drives the debounce operator on a virtual clock, so timers fire only when a test advances time,
 * and checks what comes out and at which millisecond. Most cases are rows of a table: runTimeline
 * replays a source timeline into a Broadcast and records what the debounced stream delivers, and
 * the parameterized test compares that record with the expected steps. The remaining tests look at
 * the subscription itself and at null pointers. Each test declares its clock first, so the clock
 * is destroyed after the subscriptions that run on it.
 */
#include "src/stream_transformer/debounce_stream_transformer.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "mensalo/async/virtual_clock.h"

namespace mensalo {
namespace {

using namespace std::chrono_literals;
using MaybeInt = std::optional<int>;

// One step of a timeline: at `at` ms the source emits a value ("v<n>"), a null ("null"), an error
// ("error") or its end ("end"); the result is written in the same words.
struct Step {
  std::int64_t at;
  std::string what;
};

struct TimelineCase {
  const char* name;
  std::vector<Step> source;
  std::vector<Step> expected;
};

// Step times count from the start of the run and must not decrease, since the clock moves by the
// difference to the next one.
std::vector<Step> runTimeline(const std::vector<Step>& source, std::int64_t until) {
  VirtualClock clock;
  const std::int64_t start = clock.now();
  Broadcast<MaybeInt> input;
  std::vector<Step> seen;
  auto at = [&] { return clock.now() - start; };
  auto sub = DebounceExtension::debounce(input.stream(), 200ms)
                 .listen(
                     [&](const MaybeInt& v) {
                       seen.push_back({at(), v ? "v" + std::to_string(*v) : "null"});
                     },
                     [&](std::exception_ptr) {
                       seen.push_back({at(), "error"});
                     },
                     [&]() {
                       seen.push_back({at(), "end"});
                     });
  for (const auto& step : source) {
    // Time moves before the step is emitted, so a timer due by then fires first: with v1 at 0 and
    // the end at 300, v1 comes out at 200, ahead of the close.
    clock.advance(step.at - at());
    if (step.what == "null") {
      input.add(std::nullopt);
    } else if (step.what == "error") {
      input.addError(std::make_exception_ptr(std::runtime_error("boom")));
    } else if (step.what == "end") {
      input.close();
    } else {
      // Drops the leading letter, so "v7" emits 7.
      input.add(std::stoi(step.what.substr(1)));
    }
  }
  // Runs on after the last step, or a value still waiting would go unseen: v3 at 150 needs the
  // clock to reach 350.
  clock.advance(until - at());
  return seen;
}

class DebounceTimelineTest : public ::testing::TestWithParam<TimelineCase> {};

TEST_P(DebounceTimelineTest, EmitsWhatTheTimelineExpects) {
  const auto& c = GetParam();
  auto seen = runTimeline(c.source, 2000);
  // Has to stop the test on a mismatch, because the loop indexes both vectors by the size of one.
  ASSERT_EQ(seen.size(), c.expected.size()) << c.name;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].at, c.expected[i].at) << c.name << " #" << i;
    EXPECT_EQ(seen[i].what, c.expected[i].what) << c.name << " #" << i;
  }
}

// Each value restarts the 200 ms wait, so a burst at 0, 100 and 150 yields its last value at 350.
// An error does not touch the wait, while a null replaces the waiting value. Test names come from
// the index because the descriptive names contain spaces, which gtest does not accept there.
INSTANTIATE_TEST_SUITE_P(
    Cases, DebounceTimelineTest,
    ::testing::Values(
        TimelineCase{"burst yields its last value one duration after it",
                     {{0, "v1"}, {100, "v2"}, {150, "v3"}},
                     {{350, "v3"}}},
        TimelineCase{"end drops the waiting value", {{0, "v1"}, {100, "end"}}, {{100, "end"}}},
        TimelineCase{"error passes at once and leaves the timer of the next value",
                     {{0, "v1"}, {50, "error"}, {100, "v2"}},
                     {{50, "error"}, {300, "v2"}}},
        TimelineCase{"error does not reset a waiting value",
                     {{0, "v1"}, {150, "error"}},
                     {{150, "error"}, {200, "v1"}}},
        TimelineCase{"null as last of a burst emits nothing", {{0, "v1"}, {50, "null"}}, {}},
        TimelineCase{"same value in separate bursts is emitted twice",
                     {{0, "v7"}, {500, "v7"}},
                     {{200, "v7"}, {700, "v7"}}},
        TimelineCase{"value followed by silence is emitted once", {{0, "v4"}}, {{200, "v4"}}},
        TimelineCase{"value emitted before the end still arrives",
                     {{0, "v1"}, {300, "end"}},
                     {{200, "v1"}, {300, "end"}}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(DebounceStreamTransformerTest, SubscribesToTheSourceOnlyWhenListenedTo) {
  VirtualClock clock;
  Broadcast<int> input;
  auto debounced = DebounceExtension::debounce(input.stream(), 200ms);
  EXPECT_FALSE(input.hasListener());
  auto sub = debounced.listen([](int) {});
  EXPECT_TRUE(input.hasListener());
}

TEST(DebounceStreamTransformerTest, CancellingStopsTheTimerAndTheSourceSubscription) {
  VirtualClock clock;
  Broadcast<int> input;
  std::vector<int> seen;
  auto sub =
      DebounceExtension::debounce(input.stream(), 200ms).listen([&](int v) { seen.push_back(v); });
  input.add(1);
  // Half of the 200 ms wait, so a timer is still pending when the subscription is cancelled.
  clock.advance(100);
  sub.cancel();
  EXPECT_FALSE(input.hasListener());
  EXPECT_EQ(clock.pendingTimers(), 0u);
  // Goes well past the value's deadline at 200, so a timer that survived the cancel would show up
  // in the list.
  clock.advance(500);
  EXPECT_TRUE(seen.empty());
}

TEST(DebounceStreamTransformerTest, IsASingleSubscriptionStream) {
  VirtualClock clock;
  Broadcast<int> input;
  auto debounced = DebounceStreamTransformer<int>(400ms).bind(input.stream());
  auto first = debounced.listen([](int) {});
  EXPECT_THROW(debounced.listen([](int) {}), std::logic_error);
}

TEST(DebounceStreamTransformerTest, NullPointerIsNotEmitted) {
  VirtualClock clock;
  Broadcast<std::shared_ptr<int>> input;
  int emitted = 0;
  auto sub =
      DebounceExtension::debounce(input.stream(), 200ms).listen([&](const auto&) { ++emitted; });
  // The null at 10 ms replaces this waiting pointer, so neither of the two is emitted.
  input.add(std::make_shared<int>(1));
  clock.advance(10);
  input.add(nullptr);
  clock.advance(1000);
  EXPECT_EQ(emitted, 0);
}

}  // namespace
}  // namespace mensalo

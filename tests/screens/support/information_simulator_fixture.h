#pragma once

#include <functional>

#include "tests/screens/support/information_fixture.h"
#include "tests/services/features/simulator_fixture.h"

namespace mensalo::testing {

// A customer-information screen of a demo customer against the simulator over loopback.
class InformationSimulatorTest : public InformationScreenFixture<SimulatorFixture> {
 public:
  // Lets the sockets and the window run until the condition holds.
  bool waitFor(const std::function<bool()>& condition) {
    const bool held = pumpUntil(clock, [&] {
      test::WidgetTester::pump();
      return condition();
    });
    settle();
    return held;
  }
};

}  // namespace mensalo::testing

#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <string>

#include "src/screens/calendar/calendar_day_column.h"
#include "src/screens/calendar/calendar_screen.h"
#include "src/screens/calendar/dish_card.h"
#include "tests/screens/cart/cart_page.h"

namespace mensalo::test {

// The meal planner of a signed-in customer against the in-process router, with the calendar's
// day columns or its screen in a window below the provider.
class CalendarPageTest : public CartPageTest {
 protected:
  // Runs the clock's work and the window's frames until the check holds (bounded).
  bool settleUntil(const std::function<bool()>& check, int rounds = 80) {
    for (int i = 0; i < rounds; ++i) {
      clock.drain();
      WidgetTester::pump();
      if (check()) return true;
      waitForFrame(30);
    }
    clock.drain();
    WidgetTester::pump();
    return check();
  }
  void settleFrames(int frames = 6) {
    for (int i = 0; i < frames; ++i) {
      clock.drain();
      WidgetTester::pump();
      waitForFrame(30);
    }
    clock.drain();
    WidgetTester::pump();
  }
  // The week of `monday` loaded, as the screen's start-up does; with `clearCache` in place of
  // whatever was loaded.
  void loadWeekOf(const TZDateTime& monday, bool clearCache = false) {
    auto loaded = calendar.loadWeek(customer, monday, clearCache);
    clock.drain();
    ASSERT_TRUE(loaded.isReady());
  }
  void reloadWeekOf(const TZDateTime& monday) { loadWeekOf(monday, true); }
};

}  // namespace mensalo::test

#pragma once

#include <functional>

namespace mensalo {

// Work the start does not need before the window's first frame (the version check, the
// maintenance notice, the time-zone data) waits until that frame is drawn, so that the window
// shows its content sooner. Without a start being watched (tests, a second root) it runs on the
// next turn of the loop.
class StartupDeferral {
 public:
  static void afterFirstFrame(std::function<void()> work);
  // The root's start: from now on work waits for firstFrameDrawn, or at the latest for
  // kLatestMs (a window that is never drawn still gets its work done).
  static void watch();
  static void firstFrameDrawn();
  static bool waiting();

  static constexpr long kLatestMs = 1000;
};

}  // namespace mensalo

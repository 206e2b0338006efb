#pragma once

#include <cstdint>
#include <functional>

#include "mensalo/async/scheduler.h"

namespace mensalo {

// Counts the operations that hold one pending key and tells, once, when the loader delay has
// passed, so that quick operations never flash a loader.
class PendingTracker {
 public:
  static constexpr std::int64_t kLoaderDelayMs = 200;

  // Starts the timer at once.
  explicit PendingTracker(std::function<void()> onChanged,
                          std::int64_t loaderDelayMs = kLoaderDelayMs);
  PendingTracker(const PendingTracker&) = delete;
  PendingTracker& operator=(const PendingTracker&) = delete;

  std::function<void()> onChanged;
  const std::int64_t loaderDelay;
  bool showLoader = false;
  int count = 1;

  void increment() { ++count; }
  // True when no operation holds the key any more.
  bool decrement() { return --count <= 0; }
  void dispose() { timer_.cancel(); }
  // Starts the timer unless it already runs or has fired.
  void startTimer();

 private:
  Timer timer_;
  bool started_ = false;
};

}  // namespace mensalo

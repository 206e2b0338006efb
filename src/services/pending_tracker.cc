#include "src/services/pending_tracker.h"

namespace mensalo {

PendingTracker::PendingTracker(std::function<void()> onChanged, std::int64_t loaderDelayMs)
    : onChanged(std::move(onChanged)), loaderDelay(loaderDelayMs) {
  startTimer();
}

void PendingTracker::startTimer() {
  if (started_) return;
  started_ = true;
  // The timer belongs to this tracker, so it cannot fire after the tracker is gone.
  timer_.start(loaderDelay, [this] {
    showLoader = true;
    if (onChanged) onChanged();
  });
}

}  // namespace mensalo

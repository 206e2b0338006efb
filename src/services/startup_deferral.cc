/*
 * Holds callbacks in one process-wide queue between watch() and firstFrameDrawn(), then posts them
 * to the scheduler in the order they came. Outside that span a callback is posted at once.
 */
#include "src/services/startup_deferral.h"

#include <utility>
#include <vector>

#include "mensalo/async/scheduler.h"

namespace mensalo {
namespace {

struct State {
  bool waiting = false;
  std::vector<std::function<void()>> queued;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

void StartupDeferral::afterFirstFrame(std::function<void()> work) {
  if (!work) return;
  if (state().waiting) {
    state().queued.push_back(std::move(work));
  } else {
    Scheduler::current().post(std::move(work));
  }
}

void StartupDeferral::watch() {
  State& s = state();
  if (s.waiting) return;
  s.waiting = true;
  Scheduler::current().after(kLatestMs, [] { firstFrameDrawn(); });
}

void StartupDeferral::firstFrameDrawn() {
  State& s = state();
  // The timer set by watch() calls this as well, so a call that finds the wait already over does
  // nothing.
  if (!s.waiting) return;
  s.waiting = false;
  std::vector<std::function<void()>> queued = std::move(s.queued);
  s.queued.clear();
  for (auto& work : queued)
    Scheduler::current().post(std::move(work));
}

bool StartupDeferral::waiting() {
  return state().waiting;
}

}  // namespace mensalo

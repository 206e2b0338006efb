#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <utility>

#include "mensalo/async/scheduler.h"

namespace mensalo {

// Test scheduler: time stands still until advance() moves it. Installs itself as the current
// scheduler for its lifetime.
class VirtualClock final : public Scheduler {
 public:
  // startMs: the wall-clock time the clock shows at first (default 2026-03-02T09:00:00Z, a Monday).
  explicit VirtualClock(std::int64_t startMs = 1772442000000);
  ~VirtualClock() override;
  VirtualClock(const VirtualClock&) = delete;
  VirtualClock& operator=(const VirtualClock&) = delete;

  TimerId after(std::int64_t ms, std::function<void()> fn) override;
  void cancel(TimerId id) override;
  void post(std::function<void()> fn) override;
  std::int64_t now() const override { return now_; }

  // Runs posted work until none is left, without moving time.
  void drain();
  // Moves time forward by ms, firing due timers in time order and draining posted work after each.
  void advance(std::int64_t ms);
  // Sets the wall-clock time without firing anything (time may only move forward through advance).
  void setNow(std::int64_t ms) { now_ = ms; }
  // Number of timers still pending.
  std::size_t pendingTimers() const { return timers_.size(); }
  // Milliseconds until the next timer, or -1 when none is pending.
  std::int64_t nextTimerIn() const;

 private:
  std::int64_t now_;
  TimerId nextId_ = 1;
  // Ordered by due time, then by creation order.
  std::map<std::pair<std::int64_t, TimerId>, std::function<void()>> timers_;
  std::map<TimerId, std::int64_t> dueById_;
  std::deque<std::function<void()>> posted_;
  Scheduler* previous_ = nullptr;
};

}  // namespace mensalo

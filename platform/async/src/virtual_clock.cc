/*
 * Simulates timers and posted work in memory, without waiting in real time. Timers sit in a map
 * ordered by due time, with a second map from id to due time for cancelling; advance() fires them
 * one by one and drains the posted queue in between.
 */
#include "mensalo/async/virtual_clock.h"

#include <stdexcept>

namespace mensalo {

VirtualClock::VirtualClock(std::int64_t startMs) : now_(startMs) {
  previous_ = &Scheduler::current();
  Scheduler::setCurrent(this);
}

VirtualClock::~VirtualClock() {
  Scheduler::setCurrent(previous_ == &GlibScheduler::instance() ? nullptr : previous_);
}

TimerId VirtualClock::after(std::int64_t ms, std::function<void()> fn) {
  TimerId id = nextId_++;
  std::int64_t due = now_ + (ms < 0 ? 0 : ms);
  timers_.emplace(std::make_pair(due, id), std::move(fn));
  dueById_[id] = due;
  return id;
}

void VirtualClock::cancel(TimerId id) {
  auto it = dueById_.find(id);
  if (it == dueById_.end()) return;
  timers_.erase(std::make_pair(it->second, id));
  dueById_.erase(it);
}

void VirtualClock::post(std::function<void()> fn) { posted_.push_back(std::move(fn)); }

void VirtualClock::drain() {
  // A test that posts forever is a fault of the code under test; stop instead of hanging.
  std::size_t budget = 1000000;
  while (!posted_.empty()) {
    if (budget-- == 0) throw std::runtime_error("VirtualClock::drain: posted work does not end");
    auto fn = std::move(posted_.front());
    posted_.pop_front();
    fn();
  }
}

void VirtualClock::advance(std::int64_t ms) {
  std::int64_t target = now_ + ms;
  drain();
  // The earliest timer is looked up afresh each round, so timers added by callbacks count too. In
  // advance(100), a 40 ms timer that sets another 40 ms one fires at 40 and 80, and time ends at
  // 100.
  while (!timers_.empty() && timers_.begin()->first.first <= target) {
    auto it = timers_.begin();
    now_ = it->first.first;
    auto fn = std::move(it->second);
    // Both maps drop the timer before fn runs, so fn may add or cancel timers.
    dueById_.erase(it->first.second);
    timers_.erase(it);
    fn();
    drain();
  }
  now_ = target;
  drain();
}

std::int64_t VirtualClock::nextTimerIn() const {
  if (timers_.empty()) return -1;
  return timers_.begin()->first.first - now_;
}

}  // namespace mensalo

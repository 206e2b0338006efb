#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace mensalo {

using TimerId = std::uint64_t;

// Every timer and every "later" of the program goes through the current scheduler, so that tests
// can replace the GLib main loop by a virtual clock.
class Scheduler {
 public:
  Scheduler();
  virtual ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Runs fn once, ms milliseconds from now. Returns an id for cancel(); never 0.
  virtual TimerId after(std::int64_t ms, std::function<void()> fn) = 0;
  // Cancels a timer that has not fired yet; unknown or fired ids are ignored.
  virtual void cancel(TimerId id) = 0;
  // Runs fn soon, after the code that called post() has returned; posted work runs in order.
  virtual void post(std::function<void()> fn) = 0;
  // Wall-clock time in milliseconds since the Unix epoch.
  virtual std::int64_t now() const = 0;

  // The scheduler in effect: the one installed with setCurrent, else the GLib one.
  static Scheduler& current();
  // Installs a scheduler (nullptr restores the GLib one). The caller keeps ownership.
  static void setCurrent(Scheduler* scheduler);
  // Whether a scheduler still exists: a timer may outlive a test's virtual clock.
  static bool isAlive(const Scheduler* scheduler);
};

// The real scheduler: GLib timeout and idle sources on the default main context.
class GlibScheduler final : public Scheduler {
 public:
  TimerId after(std::int64_t ms, std::function<void()> fn) override;
  void cancel(TimerId id) override;
  void post(std::function<void()> fn) override;
  std::int64_t now() const override;

  static GlibScheduler& instance();
};

// A one-shot timer owned by its user: destroying it cancels the pending run.
class Timer {
 public:
  Timer() = default;
  ~Timer() { cancel(); }
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  Timer(Timer&& other) noexcept;
  Timer& operator=(Timer&& other) noexcept;

  // Starts (or restarts) the timer on the current scheduler.
  void start(std::int64_t ms, std::function<void()> fn);
  void cancel();
  bool isActive() const { return *active_; }

 private:
  Scheduler* scheduler_ = nullptr;
  TimerId id_ = 0;
  std::shared_ptr<bool> active_ = std::make_shared<bool>(false);
};

}  // namespace mensalo

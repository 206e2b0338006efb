/*
 * Runs delayed and posted callbacks on the GLib main loop and records which scheduler is current.
 * Each delayed call gets its own GLib timeout source, found again by id for cancelling, while
 * posted calls share one queue drained by a single idle source. Timer works on top of whichever
 * scheduler was current when it started. The shared state has no lock, so calls belong on the
 * main-loop thread.
 */
#include "mensalo/async/scheduler.h"

#include <glib.h>

#include <deque>
#include <unordered_map>
#include <unordered_set>

namespace mensalo {
namespace {

Scheduler* g_current = nullptr;

// Work handed to GLib must never let an exception unwind into C code.
void runGuarded(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    g_warning("unhandled exception in main-loop callback: %s", e.what());
  } catch (...) {
    g_warning("unhandled exception in main-loop callback");
  }
}

struct GlibTimer {
  GlibScheduler* owner;
  TimerId id;
  std::function<void()> fn;
};

std::unordered_map<TimerId, guint>& glibSources() {
  static std::unordered_map<TimerId, guint> sources;
  return sources;
}

std::deque<std::function<void()>>& postedQueue() {
  static std::deque<std::function<void()>> queue;
  return queue;
}

// Nonzero while the idle source is installed; post() adds a source only when this is 0.
guint g_postSource = 0;

gboolean drainPosted(gpointer) {
  // One batch per dispatch: work posted by this batch waits for the next one, so a chain of posts
  // cannot starve input and drawing.
  auto& queue = postedQueue();
  // With three calls queued, a fourth posted by the first stays in the queue, and the source is
  // kept for another dispatch.
  std::size_t batch = queue.size();
  while (batch-- > 0 && !queue.empty()) {
    auto fn = std::move(queue.front());
    queue.pop_front();
    runGuarded(fn);
  }
  if (queue.empty()) {
    g_postSource = 0;
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

// Built on first use, so it is ready for a scheduler constructed during static initialisation.
std::unordered_set<const Scheduler*>& liveSchedulers() {
  static std::unordered_set<const Scheduler*> live;
  return live;
}

}  // namespace

Scheduler::Scheduler() {
  liveSchedulers().insert(this);
}
Scheduler::~Scheduler() {
  liveSchedulers().erase(this);
  if (g_current == this) g_current = nullptr;
}

bool Scheduler::isAlive(const Scheduler* scheduler) {
  return liveSchedulers().count(scheduler) > 0;
}

Scheduler& Scheduler::current() {
  if (g_current != nullptr) return *g_current;
  return GlibScheduler::instance();
}

void Scheduler::setCurrent(Scheduler* scheduler) {
  g_current = scheduler;
}

GlibScheduler& GlibScheduler::instance() {
  static GlibScheduler scheduler;
  return scheduler;
}

TimerId GlibScheduler::after(std::int64_t ms, std::function<void()> fn) {
  static TimerId nextId = 1;
  TimerId id = nextId++;
  // The GLib source owns this object: its destroy callback frees it, whether the timer fires or is
  // cancelled.
  auto* timer = new GlibTimer{this, id, std::move(fn)};
  guint source = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(ms < 0 ? 0 : ms),
      [](gpointer data) -> gboolean {
        auto* t = static_cast<GlibTimer*>(data);
        // Erased before the callback runs, so cancelling this id from inside it finds nothing, and
        // the return value alone removes the source.
        glibSources().erase(t->id);
        runGuarded(t->fn);
        return G_SOURCE_REMOVE;
      },
      timer, [](gpointer data) { delete static_cast<GlibTimer*>(data); });
  glibSources()[id] = source;
  return id;
}

void GlibScheduler::cancel(TimerId id) {
  auto& sources = glibSources();
  auto it = sources.find(id);
  if (it == sources.end()) return;
  guint source = it->second;
  sources.erase(it);
  g_source_remove(source);
}

void GlibScheduler::post(std::function<void()> fn) {
  postedQueue().push_back(std::move(fn));
  if (g_postSource == 0) {
    // Default priority, not the lower idle one, ranks posted work equally with the timeouts above.
    g_postSource = g_idle_add_full(G_PRIORITY_DEFAULT, drainPosted, nullptr, nullptr);
  }
}

std::int64_t GlibScheduler::now() const {
  return g_get_real_time() / 1000;
}

Timer::Timer(Timer&& other) noexcept
    : scheduler_(other.scheduler_), id_(other.id_), active_(std::move(other.active_)) {
  other.scheduler_ = nullptr;
  other.id_ = 0;
  // The moved-from timer needs a fresh flag because isActive() and cancel() dereference it.
  other.active_ = std::make_shared<bool>(false);
}

Timer& Timer::operator=(Timer&& other) noexcept {
  if (this != &other) {
    cancel();
    scheduler_ = other.scheduler_;
    id_ = other.id_;
    active_ = std::move(other.active_);
    other.scheduler_ = nullptr;
    other.id_ = 0;
    other.active_ = std::make_shared<bool>(false);
  }
  return *this;
}

void Timer::start(std::int64_t ms, std::function<void()> fn) {
  cancel();
  scheduler_ = &Scheduler::current();
  active_ = std::make_shared<bool>(true);
  // The callback holds the flag weakly, so a run left over from a cancelled, restarted or
  // destroyed timer does nothing. The flag is lowered before fn is called, which lets fn start the
  // same timer again.
  std::weak_ptr<bool> flag = active_;
  id_ = scheduler_->after(ms, [flag, fn = std::move(fn)]() {
    auto active = flag.lock();
    if (!active || !*active) return;
    *active = false;
    fn();
  });
}

void Timer::cancel() {
  // The liveness check comes before the call because the timer may outlast the scheduler it
  // started on.
  if (scheduler_ != nullptr && *active_ && Scheduler::isAlive(scheduler_)) scheduler_->cancel(id_);
  *active_ = false;
  scheduler_ = nullptr;
  id_ = 0;
}

}  // namespace mensalo

#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "mensalo/async/scheduler.h"

namespace mensalo {

// A listener's handle on a stream. Destroying or cancelling it stops delivery at once, also of
// events already queued.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  ~Subscription() { cancel(); }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  Subscription(Subscription&& other) noexcept : cancel_(std::move(other.cancel_)) {
    other.cancel_ = nullptr;
  }
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      cancel();
      cancel_ = std::move(other.cancel_);
      other.cancel_ = nullptr;
    }
    return *this;
  }

  void cancel() {
    if (cancel_) {
      auto fn = std::move(cancel_);
      cancel_ = nullptr;
      fn();
    }
  }
  bool isActive() const { return static_cast<bool>(cancel_); }

 private:
  std::function<void()> cancel_;
};

// What a listener is told: values, errors (which do not end the stream) and the end.
template <typename T>
struct StreamListener {
  std::function<void(const T&)> onData;
  std::function<void(std::exception_ptr)> onError;
  std::function<void()> onDone;
};

// A listenable source of events; a cheap handle that can be copied.
template <typename T>
class Stream {
 public:
  using ListenFn = std::function<Subscription(StreamListener<T>)>;

  Stream() = default;
  explicit Stream(ListenFn listen) : listen_(std::move(listen)) {}

  Subscription listen(std::function<void(const T&)> onData,
                      std::function<void(std::exception_ptr)> onError = {},
                      std::function<void()> onDone = {}) const {
    if (!listen_) return Subscription();
    return listen_(StreamListener<T>{std::move(onData), std::move(onError), std::move(onDone)});
  }

 private:
  ListenFn listen_;
};

// A broadcast stream: every active listener receives every event emitted after it listened.
// Delivery is asynchronous: events are queued on the current scheduler and reach the listeners in
// order after the emitting code has gone on.
template <typename T>
class Broadcast {
  struct Entry {
    std::uint64_t id;
    StreamListener<T> listener;
    bool active = true;
  };
  struct Core {
    std::vector<std::shared_ptr<Entry>> entries;
    std::uint64_t nextId = 1;
    bool closed = false;
  };

 public:
  Broadcast() : core_(std::make_shared<Core>()) {}
  Broadcast(const Broadcast&) = delete;
  Broadcast& operator=(const Broadcast&) = delete;

  Subscription listen(std::function<void(const T&)> onData,
                      std::function<void(std::exception_ptr)> onError = {},
                      std::function<void()> onDone = {}) {
    return listenWith(StreamListener<T>{std::move(onData), std::move(onError), std::move(onDone)});
  }

  Subscription listenWith(StreamListener<T> listener) {
    auto entry = std::make_shared<Entry>(Entry{core_->nextId++, std::move(listener)});
    if (core_->closed) {
      // Like a closed stream: the new listener only hears the end.
      std::weak_ptr<Entry> weak = entry;
      Scheduler::current().post([weak]() {
        auto e = weak.lock();
        if (e && e->active && e->listener.onDone) e->listener.onDone();
      });
      return Subscription([entry]() { entry->active = false; });
    }
    core_->entries.push_back(entry);
    std::weak_ptr<Core> weakCore = core_;
    return Subscription([weakCore, entry]() {
      entry->active = false;
      if (auto core = weakCore.lock()) {
        std::erase_if(core->entries, [&](const auto& e) { return e->id == entry->id; });
      }
    });
  }

  Stream<T> stream() {
    std::weak_ptr<Core> weakCore = core_;
    Broadcast* self = this;
    return Stream<T>([weakCore, self](StreamListener<T> listener) {
      if (weakCore.expired()) return Subscription();
      return self->listenWith(std::move(listener));
    });
  }

  void add(T value) {
    if (core_->closed) return;
    deliver([v = std::move(value)](Entry& e) {
      if (e.listener.onData) e.listener.onData(v);
    });
  }

  void addError(std::exception_ptr error) {
    if (core_->closed) return;
    deliver([error](Entry& e) {
      if (e.listener.onError) e.listener.onError(error);
    });
  }

  void close() {
    if (core_->closed) return;
    deliver([](Entry& e) {
      if (e.listener.onDone) e.listener.onDone();
    });
    core_->closed = true;
  }

  bool isClosed() const { return core_->closed; }
  bool hasListener() const { return !core_->entries.empty(); }
  std::size_t listenerCount() const { return core_->entries.size(); }

 private:
  template <typename F>
  void deliver(F fn) {
    // The listeners at the time of emission receive the event, unless they cancel before it
    // arrives.
    std::vector<std::weak_ptr<Entry>> targets(core_->entries.begin(), core_->entries.end());
    if (targets.empty()) return;
    Scheduler::current().post([targets = std::move(targets), fn = std::move(fn)]() {
      // A listener that throws must not keep the event from the listeners after it; its
      // exception goes on to the scheduler once every listener had the event.
      std::exception_ptr first;
      for (const auto& weak : targets) {
        auto entry = weak.lock();
        if (!entry || !entry->active) continue;
        try {
          fn(*entry);
        } catch (...) {
          if (!first) first = std::current_exception();
        }
      }
      if (first) std::rethrow_exception(first);
    });
  }

  std::shared_ptr<Core> core_;
};

}  // namespace mensalo

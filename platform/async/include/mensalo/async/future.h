#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "mensalo/async/scheduler.h"

namespace mensalo {

template <typename T>
class Future;
template <typename T>
class Promise;

namespace detail {

struct VoidValue {};

template <typename T>
using StoredValue = std::conditional_t<std::is_void_v<T>, VoidValue, T>;

// Shared completion state of one asynchronous result; any number of awaiters may wait on it.
// Always owned by a shared_ptr. A waiting continuation must not own the state it waits on (a
// future that never completes would then keep itself alive): the state travels with each
// continuation once it runs.
template <typename T>
struct FutureState : std::enable_shared_from_this<FutureState<T>> {
  std::optional<StoredValue<T>> value;
  std::exception_ptr error;
  bool done = false;
  std::vector<std::function<void()>> continuations;

  void complete() {
    done = true;
    auto waiting = std::move(continuations);
    continuations.clear();
    // Awaiters resume from the loop, never inside the code that completed the future.
    for (auto& c : waiting)
      post(std::move(c));
  }

  void onDone(std::function<void()> fn) {
    if (done) {
      post(std::move(fn));
    } else {
      continuations.push_back(std::move(fn));
    }
  }

 private:
  // The state is kept until the continuation has run, whoever else lets go of it meanwhile.
  void post(std::function<void()> fn) {
    Scheduler::current().post([keep = this->shared_from_this(), fn = std::move(fn)]() { fn(); });
  }
};

}  // namespace detail

// Thrown by Promise when it is completed a second time.
class FutureAlreadyCompleted : public std::logic_error {
 public:
  FutureAlreadyCompleted() : std::logic_error("future already completed") {}
};

// Thrown by Future::value() while the future has not completed.
class FutureNotReady : public std::logic_error {
 public:
  FutureNotReady() : std::logic_error("future not ready") {}
};

// An eager, shareable asynchronous result: a coroutine returning Future<T> runs at once up to its
// first suspension; the future completes with a value or an exception.
template <typename T>
class Future {
 public:
  using State = detail::FutureState<T>;

  Future() : state_(std::make_shared<State>()) {}
  explicit Future(std::shared_ptr<State> state) : state_(std::move(state)) {}

  static Future ready(detail::StoredValue<T> value = {}) requires(!std::is_void_v<T>) {
    auto state = std::make_shared<State>();
    state->value.emplace(std::move(value));
    state->done = true;
    return Future(state);
  }
  static Future ready() requires(std::is_void_v<T>) {
    auto state = std::make_shared<State>();
    state->value.emplace();
    state->done = true;
    return Future(state);
  }
  static Future failed(std::exception_ptr error) {
    auto state = std::make_shared<State>();
    state->error = std::move(error);
    state->done = true;
    return Future(state);
  }
  template <typename E>
  static Future failedWith(E error) {
    return failed(std::make_exception_ptr(std::move(error)));
  }

  bool isReady() const { return state_->done; }
  bool hasError() const { return state_->done && state_->error != nullptr; }
  bool hasValue() const { return state_->done && state_->error == nullptr; }
  std::exception_ptr error() const { return state_->error; }

  // The value; rethrows the stored exception; throws FutureNotReady before completion.
  decltype(auto) value() const {
    if (!state_->done) throw FutureNotReady();
    if (state_->error) std::rethrow_exception(state_->error);
    if constexpr (std::is_void_v<T>) {
      return;
    } else {
      return static_cast<const T&>(*state_->value);
    }
  }

  // Calls fn(*this) from the loop once the future has completed. The waiting call holds the state
  // weakly: a future that never completes is freed with its last handle, and fn with it.
  void then(std::function<void(const Future&)> fn) const {
    std::weak_ptr<State> weak = state_;
    state_->onDone([weak, fn = std::move(fn)]() {
      if (auto state = weak.lock()) fn(Future(std::move(state)));
    });
  }

  const std::shared_ptr<State>& state() const { return state_; }

  // co_await support: always suspends and resumes from the loop.
  struct Awaiter {
    std::shared_ptr<State> state;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
      state->onDone([handle]() { handle.resume(); });
    }
    T await_resume() const {
      if (state->error) std::rethrow_exception(state->error);
      if constexpr (!std::is_void_v<T>) return *state->value;
    }
  };
  Awaiter operator co_await() const { return Awaiter{state_}; }

  struct promise_type;

 private:
  std::shared_ptr<State> state_;
};

namespace detail {

template <typename T>
struct PromiseBase {
  std::shared_ptr<FutureState<T>> state = std::make_shared<FutureState<T>>();

  Future<T> get_return_object() { return Future<T>(state); }
  std::suspend_never initial_suspend() noexcept { return {}; }
  std::suspend_never final_suspend() noexcept { return {}; }
  void unhandled_exception() {
    state->error = std::current_exception();
    state->complete();
  }
};

}  // namespace detail

template <typename T>
struct Future<T>::promise_type : detail::PromiseBase<T> {
  template <typename V>
  void return_value(V&& v) {
    this->state->value.emplace(std::forward<V>(v));
    this->state->complete();
  }
};

template <>
struct Future<void>::promise_type : detail::PromiseBase<void> {
  void return_void() {
    this->state->value.emplace();
    this->state->complete();
  }
};

// The producer side of a Future for code that completes it from a callback.
template <typename T>
class Promise {
 public:
  Promise() : state_(std::make_shared<detail::FutureState<T>>()) {}

  Future<T> future() const { return Future<T>(state_); }
  bool isCompleted() const { return state_->done; }

  template <typename V = detail::StoredValue<T>>
  void setValue(V&& v = {}) requires(!std::is_void_v<T>) {
    if (state_->done) throw FutureAlreadyCompleted();
    state_->value.emplace(std::forward<V>(v));
    state_->complete();
  }
  void setValue() requires(std::is_void_v<T>) {
    if (state_->done) throw FutureAlreadyCompleted();
    state_->value.emplace();
    state_->complete();
  }
  void setError(std::exception_ptr error) {
    if (state_->done) throw FutureAlreadyCompleted();
    state_->error = std::move(error);
    state_->complete();
  }
  template <typename E>
  void setException(E error) {
    setError(std::make_exception_ptr(std::move(error)));
  }

 private:
  std::shared_ptr<detail::FutureState<T>> state_;
};

// A future that completes ms milliseconds from now on the current scheduler.
Future<void> delay(std::int64_t ms);

// Starts a coroutine whose result nobody awaits; its exceptions stay inside its future.
template <typename T>
void unawaited(const Future<T>&) {}

}  // namespace mensalo

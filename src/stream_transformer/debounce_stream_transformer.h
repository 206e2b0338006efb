#pragma once

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "mensalo/async/broadcast.h"
#include "mensalo/async/scheduler.h"

namespace mensalo {
namespace detail {

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Whether a value counts as null: an empty optional, a null pointer or a JSON null.
template <typename T>
bool isNullValue(const T& value) {
  if constexpr (IsOptional<T>::value) {
    return !value.has_value();
  } else if constexpr (requires { value == nullptr; }) {
    return value == nullptr;
  } else if constexpr (requires { value.is_null(); }) {
    return value.is_null();
  } else {
    return false;
  }
}

}  // namespace detail

// A trailing debounce: a burst of values closer together than the duration yields only its last
// value, one duration after it. A null last value emits nothing; errors pass at once; the end of
// the source drops a waiting value and ends the result.
template <typename T>
class DebounceStreamTransformer {
 public:
  explicit DebounceStreamTransformer(std::chrono::milliseconds duration) : duration(duration) {}

  // A single-subscription stream: it subscribes to the source when it is listened to; a second
  // listen throws std::logic_error.
  Stream<T> bind(Stream<T> source) const {
    struct Binding {
      Stream<T> source;
      std::chrono::milliseconds duration;
      bool listened = false;
    };
    auto binding = std::make_shared<Binding>(Binding{std::move(source), duration});
    return Stream<T>([binding](StreamListener<T> listener) -> Subscription {
      if (binding->listened) throw std::logic_error("Stream has already been listened to.");
      binding->listened = true;
      return subscribe(binding->source, binding->duration, std::move(listener));
    });
  }

  std::chrono::milliseconds duration;

 private:
  struct State {
    StreamListener<T> listener;
    std::optional<T> latest;
    Timer timer;
    Subscription source;
    bool closed = false;
  };

  static Subscription subscribe(const Stream<T>& source, std::chrono::milliseconds duration,
                                StreamListener<T> listener) {
    auto state = std::make_shared<State>();
    state->listener = std::move(listener);
    std::weak_ptr<State> weak = state;
    const std::int64_t ms = duration.count();
    state->source = source.listen(
        [weak, ms](const T& value) {
          auto s = weak.lock();
          if (!s || s->closed) return;
          s->latest = value;
          s->timer.start(ms, [weak]() {
            auto fired = weak.lock();
            if (!fired || fired->closed || !fired->latest) return;
            if (detail::isNullValue(*fired->latest)) return;
            T out = *fired->latest;
            if (fired->listener.onData) fired->listener.onData(out);
          });
        },
        [weak](std::exception_ptr error) {
          auto s = weak.lock();
          if (!s || s->closed) return;
          if (s->listener.onError) s->listener.onError(error);
        },
        [weak]() {
          auto s = weak.lock();
          if (!s || s->closed) return;
          s->timer.cancel();
          s->closed = true;
          if (s->listener.onDone) s->listener.onDone();
        });
    return Subscription([state]() {
      state->closed = true;
      state->timer.cancel();
      state->source.cancel();
    });
  }
};

// The debounce as an operation on a stream.
struct DebounceExtension {
  template <typename T>
  static Stream<T> debounce(const Stream<T>& source, std::chrono::milliseconds duration) {
    return DebounceStreamTransformer<T>(duration).bind(source);
  }
};

}  // namespace mensalo

#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "mensalo/async/future.h"
#include "mensalo/async/scheduler.h"

namespace mensalo {

// A wait ran out of time before its result came.
class TimeoutError : public std::runtime_error {
 public:
  explicit TimeoutError(const std::string& message = "Future not completed")
      : std::runtime_error(message) {}
};

// The future's outcome when it comes within ms, else a TimeoutError. The future itself goes on:
// whoever needs its late result (to release what it holds) listens to it directly.
template <typename T>
Future<T> withTimeout(Future<T> future, std::int64_t ms) {
  struct Race {
    Promise<T> promise;
    Timer timer;
  };
  auto race = std::make_shared<Race>();
  // The pending timer keeps the race alive even when nobody holds the original future any more.
  race->timer.start(ms, [race]() {
    if (!race->promise.isCompleted()) race->promise.setException(TimeoutError());
  });
  Future<T> result = race->promise.future();
  future.then([race](const Future<T>& done) {
    race->timer.cancel();
    if (race->promise.isCompleted()) return;
    if (done.hasError()) {
      race->promise.setError(done.error());
    } else if constexpr (std::is_void_v<T>) {
      race->promise.setValue();
    } else {
      race->promise.setValue(done.value());
    }
  });
  return result;
}

}  // namespace mensalo

/*
 * Makes a timed future by having a scheduler timer fulfil its promise.
 */
#include "mensalo/async/future.h"

namespace mensalo {

Future<void> delay(std::int64_t ms) {
  Promise<void> promise;
  Scheduler::current().after(ms, [promise]() mutable { promise.setValue(); });
  return promise.future();
}

}  // namespace mensalo

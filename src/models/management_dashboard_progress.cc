/*
 * Parses one progress event and accepts it only if its counts and its finished flag agree, so a
 * parsed object has no negative count and its parts add up to total.
 */
#include "src/models/management_dashboard_progress.h"

#include "src/models/format_exception.h"

namespace mensalo {
namespace {

// Refuses floating-point values such as 5.0 as well as missing and negative ones. A count beyond
// the signed 64-bit range is clamped, not rejected.
std::int64_t count(const MapReader& r, std::string_view key) {
  const Json* v = r.value(key);
  if (v == nullptr || !v->is_number_integer() || truncateToWholeNumber(*v) < 0) {
    throw FormatException("Invalid reporting progress count");
  }
  return truncateToWholeNumber(*v);
}

}  // namespace

ManagementDashboardProgress ManagementDashboardProgress::fromMap(const Json& map) {
  MapReader r(map);
  ManagementDashboardProgress progress;
  auto requestId = r.tolerantText("requestId");
  if (!requestId || requestId->empty()) throw FormatException("Missing reporting request ID");
  progress.requestId = std::move(*requestId);
  progress.sequence = count(r, "sequence");
  progress.total = count(r, "total");
  progress.completed = count(r, "completed");
  progress.failed = count(r, "failed");
  progress.pending = count(r, "pending");

  std::int64_t sum = 0;
  // Large counts can exceed the signed range, where a plain addition would be undefined behaviour.
  bool overflow = __builtin_add_overflow(progress.completed, progress.failed, &sum) ||
                  __builtin_add_overflow(sum, progress.pending, &sum);
  auto finished = r.tolerantBoolean("finished");
  // With total 10, completed 6, failed 1 and pending 3, the sum fits and finished must be false.
  if (overflow || sum != progress.total || !finished.has_value() ||
      *finished != (progress.pending == 0)) {
    throw FormatException("Inconsistent reporting progress");
  }
  return progress;
}

double ManagementDashboardProgress::fraction() const {
  // The early return avoids 0 / 0. Failed items count as done: 6 completed and 1 failed of 10 give
  // 0.7.
  if (total == 0) return 1;
  return static_cast<double>(completed + failed) / static_cast<double>(total);
}

}  // namespace mensalo

// Arbitrary replies of the reporting procedure and its progress events into their strict readers:
// a TypeError or FormatException is fine, a crash, hang or leak is not.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mensalo/async/virtual_clock.h"
#include "mensalo/wamp/serializer.h"
#include "src/models/format_exception.h"
#include "src/models/management_dashboard_data.h"
#include "src/models/management_dashboard_progress.h"
#include "src/models/type_error.h"

using mensalo::Json;

namespace {

template <typename Read>
void tolerant(Read read) {
  try {
    read();
  } catch (const mensalo::TypeError&) {
  } catch (const mensalo::FormatException&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The reader takes today from the current clock.
  static auto* clock = new mensalo::VirtualClock();
  (void)clock;
  Json map =
      mensalo::wamp::parseBoundedJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (map.is_discarded() || !map.is_object()) return 0;
  tolerant([&] {
    auto report = mensalo::ManagementDashboardData::fromMap(map);
    for (const auto& centre : report.costCenters)
      centre.label();
  });
  tolerant([&] { mensalo::ManagementDashboardProgress::fromMap(map); });
  tolerant([&] { mensalo::ManagementDashboardFailure::fromMap(map); });
  return 0;
}

#pragma once

#include <cstdint>
#include <string>

#include "src/models/map_reader.h"

namespace mensalo {

// The state of one reporting request, from a progress event.
struct ManagementDashboardProgress {
  std::string requestId;
  std::int64_t sequence = 0;
  std::int64_t total = 0;
  std::int64_t completed = 0;
  std::int64_t failed = 0;
  std::int64_t pending = 0;

  // Throws FormatException for a malformed or inconsistent event.
  static ManagementDashboardProgress fromMap(const Json& map);

  // Share of the work that is done; 1 when there is none.
  double fraction() const;
};

}  // namespace mensalo

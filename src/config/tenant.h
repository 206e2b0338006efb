#pragma once

#include <string>

namespace mensalo {

// The brands one code base serves; fixed per build.
enum class Tenant { orv = 0, plattora = 1, vik = 2 };

// "orv", "plattora" or "vik".
std::string tenantName(Tenant tenant);
// "Tenant." followed by the name.
std::string toString(Tenant tenant);
// The tenant this build was made for.
Tenant buildTenant();

// Picks a per-tenant constant by the index rule: above 1 vik, above 0 plattora, else orv.
template <typename T>
const T& pickForTenant(Tenant tenant, const T& orv, const T& plattora, const T& vik) {
  int index = static_cast<int>(tenant);
  if (index > 1) return vik;
  if (index > 0) return plattora;
  return orv;
}

}  // namespace mensalo

/*
 * Names the tenants and fixes the build's own tenant by preprocessor macro; with neither macro
 * defined it is orv.
 */
#include "src/config/tenant.h"

namespace mensalo {

std::string tenantName(Tenant tenant) {
  return pickForTenant<std::string>(tenant, "orv", "plattora", "vik");
}

std::string toString(Tenant tenant) {
  return "Tenant." + tenantName(tenant);
}

Tenant buildTenant() {
#if defined(MENSALO_TENANT_vik)
  return Tenant::vik;
#elif defined(MENSALO_TENANT_plattora)
  return Tenant::plattora;
#else
  return Tenant::orv;
#endif
}

}  // namespace mensalo

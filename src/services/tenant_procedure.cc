/*
 * Looks up the current tenant's configuration on each call and lets its technical part build the
 * name.
 */
#include "src/services/tenant_procedure.h"

#include "src/config/tenant_config.h"
#include "src/services/authentication_service.h"

namespace mensalo {

std::string tenantProcedure(const std::string& name) {
  return TenantConfig::of(AuthenticationService::currentTenant()).technical.topic(name);
}

}  // namespace mensalo

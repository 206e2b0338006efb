#pragma once

#include "src/config/tenant.h"
#include "src/themes/theme.h"

namespace mensalo {

// Picks a tenant's theme class by the tenant index rule.
struct TenantThemes {
  static Theme lightTheme(Tenant tenant);
  static Theme darkTheme(Tenant tenant);
  static Theme getTheme(Tenant tenant, Brightness brightness);
};

}  // namespace mensalo

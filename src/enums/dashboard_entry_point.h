#pragma once

#include <optional>
#include <string>

namespace mensalo {

// Tells administrators (the management dashboard) from customers by their backend role.
struct DashboardEntryPoint {
  enum Value { client, management };

  // management for "admin", "super-admin", "super_admin", "superadmin", compared trimmed and in
  // lower case; client for every other role and for none.
  static Value fromRole(const std::optional<std::string>& role);
};

}  // namespace mensalo

/*
 * Maps a backend role to the dashboard to open, so that " Super-Admin " leads to management and an
 * unknown role to client.
 */
#include "src/enums/dashboard_entry_point.h"

#include "src/extensions/text.h"

#include <algorithm>
#include <cctype>

namespace mensalo {

DashboardEntryPoint::Value DashboardEntryPoint::fromRole(const std::optional<std::string>& role) {
  if (!role) return client;
  std::string lower = trimmed(*role);
  // Taking unsigned char matters because std::tolower is undefined for negative values, which
  // bytes of non-ASCII text can have.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "admin" || lower == "super-admin" || lower == "super_admin" ||
      lower == "superadmin") {
    return management;
  }
  return client;
}

}  // namespace mensalo

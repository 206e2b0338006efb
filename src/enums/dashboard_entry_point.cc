#include "src/enums/dashboard_entry_point.h"

#include <algorithm>
#include <cctype>

namespace mensalo {

DashboardEntryPoint::Value DashboardEntryPoint::fromRole(const std::optional<std::string>& role) {
  if (!role) return client;
  const std::string& r = *role;
  auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
  auto begin = std::find_if_not(r.begin(), r.end(), isSpace);
  auto end =
      std::find_if_not(r.rbegin(), std::string::const_reverse_iterator(begin), isSpace).base();
  std::string lower(begin, end);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "admin" || lower == "super-admin" || lower == "super_admin" ||
      lower == "superadmin") {
    return management;
  }
  return client;
}

}  // namespace mensalo

#pragma once

#include <string>

namespace mensalo {

// The full name of a procedure or topic of the build's tenant: its prefix, ".", the name.
std::string tenantProcedure(const std::string& name);

}  // namespace mensalo

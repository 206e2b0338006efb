#pragma once

#include "mensalo/embedding/app_host.h"
#include "src/config/tenant.h"

extern "C" int mensalo_app_start(mensalo::embedding::AppHost* host);

namespace mensalo {

// Starts the application inside the host's container; 0 on success.
int startApplication(embedding::AppHost* host, Tenant tenant);

}  // namespace mensalo

#pragma once

#include "mensalo/embedding/app_host.h"
#include "src/config/tenant.h"

extern "C" int mensalo_app_start(mensalo::embedding::AppHost* host);
extern "C" void mensalo_app_prepare();
extern "C" void mensalo_app_toolkit_started();

namespace mensalo {

// Starts the application inside the host's container; 0 on success.
int startApplication(embedding::AppHost* host, Tenant tenant);

// Begins, off the window's thread, what the start's first frame will wait for: the decoding of
// the login picture that a window of the default size shows.
void prepareApplication(Tenant tenant);

// Begins, once the toolkit has started and before the window is made, what needs the toolkit's
// settings: loading the first screen's fonts on a worker.
void toolkitStarted(Tenant tenant);

}  // namespace mensalo

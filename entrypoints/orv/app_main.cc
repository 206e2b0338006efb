/*
 * Binds the three C entry functions to the orv tenant; the start code itself is shared between the
 * builds.
 */
#include "entrypoints/app_start.h"

// The application's entry for the orv build.
extern "C" int mensalo_app_start(mensalo::embedding::AppHost* host) {
  return mensalo::startApplication(host, mensalo::Tenant::orv);
}

extern "C" void mensalo_app_prepare() {
  mensalo::prepareApplication(mensalo::Tenant::orv);
}

extern "C" void mensalo_app_toolkit_started() {
  mensalo::toolkitStarted(mensalo::Tenant::orv);
}

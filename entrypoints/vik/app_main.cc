/*
 * Binds the three C entry functions to the vik tenant; the start code itself is shared between the
 * builds.
 */
#include "entrypoints/app_start.h"

// The application's entry for the vik build.
extern "C" int mensalo_app_start(mensalo::embedding::AppHost* host) {
  return mensalo::startApplication(host, mensalo::Tenant::vik);
}

extern "C" void mensalo_app_prepare() {
  mensalo::prepareApplication(mensalo::Tenant::vik);
}

extern "C" void mensalo_app_toolkit_started() {
  mensalo::toolkitStarted(mensalo::Tenant::vik);
}

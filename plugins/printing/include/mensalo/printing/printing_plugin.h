#pragma once

#include "mensalo/embedding/plugin_registrar.h"

// Installs the printing and PDF rasterising handler on the registrar's messenger.
extern "C" __attribute__((visibility("default"))) void printing_plugin_register_with_registrar(
    mensalo::embedding::PluginRegistrar* registrar);

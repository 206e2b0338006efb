#pragma once

#include "mensalo/embedding/plugin_registrar.h"

// Installs the file selector's handler on the registrar's messenger.
extern "C" __attribute__((visibility("default"))) void file_selector_plugin_register_with_registrar(
    mensalo::embedding::PluginRegistrar* registrar);

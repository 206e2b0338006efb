#pragma once

#include "mensalo/embedding/plugin_registrar.h"

// Installs the secure storage handler on the registrar's messenger.
extern "C" __attribute__((visibility("default"))) void
secure_storage_plugin_register_with_registrar(mensalo::embedding::PluginRegistrar* registrar);

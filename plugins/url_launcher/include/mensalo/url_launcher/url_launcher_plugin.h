#pragma once

#include "mensalo/embedding/plugin_registrar.h"

// Installs the URL launcher's handler on the registrar's messenger.
extern "C" __attribute__((visibility("default"))) void url_launcher_plugin_register_with_registrar(
    mensalo::embedding::PluginRegistrar* registrar);

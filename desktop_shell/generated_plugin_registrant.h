#pragma once

#include "mensalo/embedding/plugin_registrar.h"

// Registration names of the native plug-ins, in the order they are registered.
inline constexpr const char* kFileSelectorPluginName = "FileSelectorPlugin";
inline constexpr const char* kSecureStoragePluginName = "SecureStoragePlugin";
inline constexpr const char* kFileSaverPluginName = "FileSaverPlugin";
inline constexpr const char* kPrintingPluginName = "PrintingPlugin";
inline constexpr const char* kUrlLauncherPluginName = "UrlLauncherPlugin";

// Registers every native plug-in linked into this build with the view's plug-in registry.
void fl_register_plugins(mensalo::embedding::PluginRegistry* registry);

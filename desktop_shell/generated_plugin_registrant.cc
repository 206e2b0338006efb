/*
 * Hands each native plug-in compiled into the build a registrar that the view's registry gives out
 * under that plug-in's name.
 */
#include "desktop_shell/generated_plugin_registrant.h"

// Each plug-in library exports one registration function.
extern "C" {
// Declared with C linkage so that the unmangled names match the libraries' exports; a declaration
// alone needs no library at link time.
void file_selector_plugin_register_with_registrar(mensalo::embedding::PluginRegistrar* registrar);
void secure_storage_plugin_register_with_registrar(mensalo::embedding::PluginRegistrar* registrar);
void file_saver_plugin_register_with_registrar(mensalo::embedding::PluginRegistrar* registrar);
void printing_plugin_register_with_registrar(mensalo::embedding::PluginRegistrar* registrar);
void url_launcher_plugin_register_with_registrar(mensalo::embedding::PluginRegistrar* registrar);
}

// Each call is compiled only when its macro is defined, so a build without a plug-in does not
// refer to its symbol. With no macro defined the registry goes unused, which the cast at the end
// keeps from raising a warning.
void fl_register_plugins(mensalo::embedding::PluginRegistry* registry) {
#ifdef MENSALO_HAS_FILE_SELECTOR_PLUGIN
  file_selector_plugin_register_with_registrar(
      registry->registrarForPlugin(kFileSelectorPluginName));
#endif
#ifdef MENSALO_HAS_SECURE_STORAGE_PLUGIN
  secure_storage_plugin_register_with_registrar(
      registry->registrarForPlugin(kSecureStoragePluginName));
#endif
#ifdef MENSALO_HAS_FILE_SAVER_PLUGIN
  file_saver_plugin_register_with_registrar(registry->registrarForPlugin(kFileSaverPluginName));
#endif
#ifdef MENSALO_HAS_PRINTING_PLUGIN
  printing_plugin_register_with_registrar(registry->registrarForPlugin(kPrintingPluginName));
#endif
#ifdef MENSALO_HAS_URL_LAUNCHER_PLUGIN
  url_launcher_plugin_register_with_registrar(registry->registrarForPlugin(kUrlLauncherPluginName));
#endif
  // The registrars belong to the view; there are no references to drop here.
  (void)registry;
}

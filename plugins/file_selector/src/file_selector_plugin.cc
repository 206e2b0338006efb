/*
 * Creates a FileSelectorPlugin for the registrar's view, with the native dialog runner, and
 * installs it on the file selector's channel. The installed handler shares ownership of the
 * plug-in, so nothing needs to be kept here.
 */
#include "mensalo/file_selector/file_selector_plugin.h"

#include "mensalo/embedding/channel_names.h"
#include "mensalo/file_selector/file_selector.h"
#include "mensalo/plugins/arguments.h"

void file_selector_plugin_register_with_registrar(mensalo::embedding::PluginRegistrar* registrar) {
  if (registrar == nullptr) return;
  mensalo::plugins::installHandler(registrar->messenger(),
                                   mensalo::embedding::channels::kFileSelector,
                                   std::make_shared<mensalo::plugins::FileSelectorPlugin>(
                                       registrar->view(), mensalo::plugins::nativeDialogRunner()));
}

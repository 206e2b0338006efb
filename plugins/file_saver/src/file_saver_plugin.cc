/*
 * Binds the file saver's channel straight to handleFileSaverCall, which keeps no state between
 * calls, so there is no plug-in object to own.
 */
#include "mensalo/file_saver/file_saver_plugin.h"

#include "mensalo/embedding/channel_names.h"
#include "mensalo/file_saver/file_saver.h"

void file_saver_plugin_register_with_registrar(mensalo::embedding::PluginRegistrar* registrar) {
  if (registrar == nullptr || registrar->messenger() == nullptr) return;
  registrar->messenger()->setMethodHandler(mensalo::embedding::channels::kFileSaver,
                                           &mensalo::plugins::handleFileSaverCall);
}

/*
 * Connects secure storage to the embedding: a plug-in with the default schema name is installed on
 * the secure storage channel, while a null registrar installs nothing.
 */
#include "mensalo/secure_storage/secure_storage_plugin.h"

#include "mensalo/embedding/channel_names.h"
#include "mensalo/plugins/arguments.h"
#include "mensalo/secure_storage/secure_storage.h"

void secure_storage_plugin_register_with_registrar(mensalo::embedding::PluginRegistrar* registrar) {
  if (registrar == nullptr) return;
  mensalo::plugins::installHandler(registrar->messenger(),
                                   mensalo::embedding::channels::kSecureStorage,
                                   std::make_shared<mensalo::plugins::SecureStoragePlugin>());
}

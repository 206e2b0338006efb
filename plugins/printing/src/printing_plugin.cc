/*
 * Connects printing to the embedding: a handler made from the registrar's view and a print dialog
 * runner is installed on the printing channel, while a null registrar installs nothing.
 */
#include "mensalo/printing/printing_plugin.h"

#include "mensalo/embedding/channel_names.h"
#include "mensalo/plugins/arguments.h"
#include "mensalo/printing/printing.h"

void printing_plugin_register_with_registrar(mensalo::embedding::PluginRegistrar* registrar) {
  if (registrar == nullptr) return;
  mensalo::plugins::installHandler(registrar->messenger(), mensalo::embedding::channels::kPrinting,
                                   std::make_shared<mensalo::plugins::PrintingPlugin>(
                                       registrar->view(), mensalo::plugins::printDialogRunner()));
}

/*
 * Connects the URL launcher to the embedding: a plug-in with the registrar's view and the
 * desktop's opener is installed on the launcher channel, while a null registrar installs nothing.
 */
#include "mensalo/url_launcher/url_launcher_plugin.h"

#include "mensalo/embedding/channel_names.h"
#include "mensalo/plugins/arguments.h"
#include "mensalo/url_launcher/url_launcher.h"

void url_launcher_plugin_register_with_registrar(mensalo::embedding::PluginRegistrar* registrar) {
  if (registrar == nullptr) return;
  mensalo::plugins::installHandler(registrar->messenger(),
                                   mensalo::embedding::channels::kUrlLauncher,
                                   std::make_shared<mensalo::plugins::UrlLauncherPlugin>(
                                       registrar->view(), mensalo::plugins::desktopUriOpener()));
}

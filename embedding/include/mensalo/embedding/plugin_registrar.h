#pragma once

#include <gtk/gtk.h>

#include "mensalo/embedding/method_channel.h"

namespace mensalo::embedding {

// What a plug-in receives at registration: the messenger to install its channel handlers on, and
// the view, whose toplevel window parents the plug-in's dialogs.
class PluginRegistrar {
 public:
  virtual ~PluginRegistrar() = default;
  virtual BinaryMessenger* messenger() = 0;
  virtual GtkWidget* view() = 0;
};

// The view as a plug-in registry: one registrar per plug-in registration name.
class PluginRegistry {
 public:
  virtual ~PluginRegistry() = default;
  virtual PluginRegistrar* registrarForPlugin(const char* name) = 0;
};

}  // namespace mensalo::embedding

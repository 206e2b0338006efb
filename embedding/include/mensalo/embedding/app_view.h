#pragma once

#include <gtk/gtk.h>

#include "mensalo/embedding/app_project.h"
#include "mensalo/embedding/method_channel.h"
#include "mensalo/embedding/plugin_registrar.h"

G_BEGIN_DECLS

// The widget that hosts the application: it loads the project's application library and starts
// it with the entry-point arguments, its messenger and itself as the container. When the library
// cannot be loaded or started, the view shows the reason instead.
G_DECLARE_FINAL_TYPE(MensaloAppView, mensalo_app_view, MENSALO, APP_VIEW, GtkBox)

// Takes its own reference to the project and starts the application at once.
MensaloAppView* mensalo_app_view_new(MensaloAppProject* project);

MensaloAppProject* mensalo_app_view_get_project(MensaloAppView* view);

// The view as a plug-in registry; owned by the view.
mensalo::embedding::PluginRegistry* mensalo_app_view_get_registry(MensaloAppView* view);

// The registrar for a plug-in's registration name: the same one for the same name, owned by the
// view and valid as long as it lives.
mensalo::embedding::PluginRegistrar* mensalo_app_view_get_registrar_for_plugin(MensaloAppView* view,
                                                                               const char* name);

// The messenger shared by the application and the plug-ins.
mensalo::embedding::BinaryMessenger* mensalo_app_view_get_messenger(MensaloAppView* view);

// Why the application is not running, or null when it started.
const char* mensalo_app_view_get_start_error(MensaloAppView* view);

G_END_DECLS

namespace mensalo::embedding {
using AppView = MensaloAppView;
}

#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

// What the view needs to start the application library: the entry-point arguments and, for tests,
// which library file to load.
G_DECLARE_FINAL_TYPE(MensaloAppProject, mensalo_app_project, MENSALO, APP_PROJECT, GObject)

MensaloAppProject* mensalo_app_project_new(void);

// Copies the null-terminated vector; null clears the arguments.
void mensalo_app_project_set_entrypoint_arguments(MensaloAppProject* project, char** arguments);

// The stored copy, owned by the project; null when none was set.
char** mensalo_app_project_get_entrypoint_arguments(MensaloAppProject* project);

// The application library to load instead of the one beside the embedding library; null resets.
void mensalo_app_project_set_library_path(MensaloAppProject* project, const char* path);

// The library file the view will load.
char* mensalo_app_project_dup_library_path(MensaloAppProject* project);

// Starts loading that library on a worker thread, so that a view created later finds it loaded
// (a view created while it loads waits for it). Like the view's, this load stays for the life of
// the process; a library that cannot be loaded is reported by the view.
void mensalo_app_project_preload_library(MensaloAppProject* project);

// Tells the library that the toolkit has started (its settings, the screen's font options, are
// known): what the library begins then runs while the window is made. Main thread; loads the
// library if the preload has not (waiting for it if it is still loading). Nothing when the
// library cannot be loaded or does not ask to be told.
void mensalo_app_project_toolkit_started(MensaloAppProject* project);

G_END_DECLS

namespace mensalo::embedding {
using AppProject = MensaloAppProject;
}

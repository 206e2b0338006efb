/*
 * Keeps what a view needs to start an application: the entry-point arguments and the path of the
 * application library. The path is worked out anew on each request, so preload, toolkit notice and
 * the view's own start use the same file only while the path setting stays unchanged. Preload and
 * toolkit notice are optional head starts: each opens the library, looks up one symbol and does
 * nothing when either is missing.
 */
#include "mensalo/embedding/app_project.h"

#include <dlfcn.h>
#include <gmodule.h>

#include <string>
#include <thread>

#include "mensalo/embedding/app_host.h"

struct _MensaloAppProject {
  GObject parent_instance;
  // Null until set; otherwise a null-terminated array that the project owns.
  char** entrypoint_arguments;
  // Null stands for the library beside this one.
  char* library_path;
};

G_DEFINE_TYPE(MensaloAppProject, mensalo_app_project, G_TYPE_OBJECT)

namespace {

void mensaloAppProjectFinalize(GObject* object) {
  auto* self = MENSALO_APP_PROJECT(object);
  g_clear_pointer(&self->entrypoint_arguments, g_strfreev);
  g_clear_pointer(&self->library_path, g_free);
  G_OBJECT_CLASS(mensalo_app_project_parent_class)->finalize(object);
}

// The folder that holds this library: the application library is installed beside it.
char* embeddingLibraryFolder() {
  // Asks the loader which file holds a function of this library; without an answer the current
  // folder stands in.
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&mensalo_app_project_new), &info) == 0 ||
      info.dli_fname == nullptr) {
    return g_strdup(".");
  }
  // The loader may report a relative name: lib/libx.so with /opt/app as the current folder becomes
  // /opt/app/lib/libx.so, and the result is /opt/app/lib.
  g_autofree char* absolute = g_canonicalize_filename(info.dli_fname, nullptr);
  return g_path_get_dirname(absolute);
}

}  // namespace

static void mensalo_app_project_class_init(MensaloAppProjectClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = mensaloAppProjectFinalize;
}

static void mensalo_app_project_init(MensaloAppProject*) {}

MensaloAppProject* mensalo_app_project_new(void) {
  return MENSALO_APP_PROJECT(g_object_new(mensalo_app_project_get_type(), nullptr));
}

void mensalo_app_project_set_entrypoint_arguments(MensaloAppProject* project, char** arguments) {
  g_return_if_fail(MENSALO_IS_APP_PROJECT(project));
  // Copied before the old array is freed, so that passing the project's own array back still
  // works.
  char** copy = arguments == nullptr ? nullptr : g_strdupv(arguments);
  g_strfreev(project->entrypoint_arguments);
  project->entrypoint_arguments = copy;
}

char** mensalo_app_project_get_entrypoint_arguments(MensaloAppProject* project) {
  g_return_val_if_fail(MENSALO_IS_APP_PROJECT(project), nullptr);
  return project->entrypoint_arguments;
}

void mensalo_app_project_set_library_path(MensaloAppProject* project, const char* path) {
  g_return_if_fail(MENSALO_IS_APP_PROJECT(project));
  // Copying null gives null, so a null path restores the default.
  char* copy = g_strdup(path);
  g_free(project->library_path);
  project->library_path = copy;
}

char* mensalo_app_project_dup_library_path(MensaloAppProject* project) {
  g_return_val_if_fail(MENSALO_IS_APP_PROJECT(project), nullptr);
  if (project->library_path != nullptr) return g_strdup(project->library_path);
  g_autofree char* folder = embeddingLibraryFolder();
  return g_build_filename(folder, mensalo::embedding::kAppLibraryName, nullptr);
}

void mensalo_app_project_preload_library(MensaloAppProject* project) {
  g_return_if_fail(MENSALO_IS_APP_PROJECT(project));
  g_autofree char* path = mensalo_app_project_dup_library_path(project);
  // Through GModule, whose lock is taken before the loader's as everywhere else in the process: a
  // library's constructor that opens a module (libsoup's does) would otherwise wait for a main
  // thread that waits for this load.
  std::thread([file = std::string(path)] {
    // The handle is never closed, so the library stays loaded for the view's later open. The
    // lambda has its own copy of the path because the autofreed one is gone once the caller
    // returns.
    GModule* library = g_module_open(
        file.c_str(), static_cast<GModuleFlags>(G_MODULE_BIND_LAZY | G_MODULE_BIND_LOCAL));
    gpointer prepare = nullptr;
    if (library != nullptr &&
        g_module_symbol(library, mensalo::embedding::kAppPrepareSymbol, &prepare) &&
        prepare != nullptr) {
      reinterpret_cast<mensalo::embedding::AppPrepareFunction>(prepare)();
    }
  }).detach();
}

void mensalo_app_project_toolkit_started(MensaloAppProject* project) {
  g_return_if_fail(MENSALO_IS_APP_PROJECT(project));
  g_autofree char* path = mensalo_app_project_dup_library_path(project);
  // Runs on the calling thread. If the preload has already loaded the library this only adds a
  // reference; otherwise it is loaded here.
  GModule* library =
      g_module_open(path, static_cast<GModuleFlags>(G_MODULE_BIND_LAZY | G_MODULE_BIND_LOCAL));
  gpointer started = nullptr;
  if (library != nullptr &&
      g_module_symbol(library, mensalo::embedding::kAppToolkitStartedSymbol, &started) &&
      started != nullptr) {
    reinterpret_cast<mensalo::embedding::AppPrepareFunction>(started)();
  }
}

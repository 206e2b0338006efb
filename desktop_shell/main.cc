#include <fontconfig/fontconfig.h>
#include <gio/gio.h>

#include <thread>

#include "desktop_shell/my_application.h"
#include "mensalo/embedding/app_project.h"
#include "mensalo/embedding/startup_phases.h"

int main(int argc, char** argv) {
  mensalo_report_startup_phase("main");
  g_autoptr(MyApplication) app = my_application_new();
  my_application_open_display();
  mensalo_report_startup_phase("display opened");
  // Workers load what the first frame needs while the application registers: the application
  // library (its load binds thousands of symbols) and the font configuration (a text laid out
  // before it is read reads it itself). GIO's modules, which the theme's first file loads, are
  // loaded before: loading them while the worker loads the library would wait for it.
  g_vfs_get_default();
  g_autoptr(MensaloAppProject) project = mensalo_app_project_new();
  mensalo_app_project_preload_library(project);
  std::thread([] { FcInit(); }).detach();
  return g_application_run(G_APPLICATION(app), argc, argv);
}

#include <fontconfig/fontconfig.h>
#include <gio/gio.h>

#include <thread>

#include "desktop_shell/my_application.h"
#include "mensalo/embedding/startup_phases.h"

int main(int argc, char** argv) {
  mensalo_report_startup_phase("main");
  g_autoptr(MyApplication) app = my_application_new();
  // The first text needs the font configuration, whose reading takes milliseconds: a worker reads
  // it while the display opens and the application registers (a text laid out before it is done
  // waits for it). GIO's modules, which the theme's first file loads, are loaded before the
  // application library's worker starts: loading them while it runs would wait for it.
  my_application_open_display([] { std::thread([] { FcInit(); }).detach(); });
  g_vfs_get_default();
  mensalo_report_startup_phase("display opened");
  return g_application_run(G_APPLICATION(app), argc, argv);
}

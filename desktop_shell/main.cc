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
  // waits for it). The application registers on the session bus, whose address may first have to
  // be asked of a helper the bus library starts (no address in the environment): a worker connects
  // meanwhile, and the registration finds the connection made or joins it. The connection is kept
  // for the process, as the registration keeps it. GIO's modules, which the theme's first file
  // loads, are loaded before the application library's worker starts: loading them while it runs
  // would wait for it.
  my_application_open_display([] {
    std::thread([] { FcInit(); }).detach();
    std::thread([] { g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr); }).detach();
  });
  g_vfs_get_default();
  mensalo_report_startup_phase("display opened");
  return g_application_run(G_APPLICATION(app), argc, argv);
}

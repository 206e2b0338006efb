#include <fontconfig/fontconfig.h>

#include <thread>

#include "desktop_shell/my_application.h"
#include "mensalo/embedding/startup_phases.h"

int main(int argc, char** argv) {
  mensalo_report_startup_phase("main");
  // The first text needs the font configuration, whose reading takes milliseconds: a worker reads
  // it while the application registers (a text laid out before it is done reads it itself).
  std::thread([] { FcInit(); }).detach();
  g_autoptr(MyApplication) app = my_application_new();
  return g_application_run(G_APPLICATION(app), argc, argv);
}

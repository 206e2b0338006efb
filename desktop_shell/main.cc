#include "desktop_shell/my_application.h"
#include "mensalo/embedding/startup_phases.h"

int main(int argc, char** argv) {
  mensalo_report_startup_phase("main");
  g_autoptr(MyApplication) app = my_application_new();
  return g_application_run(G_APPLICATION(app), argc, argv);
}

/*
 * Command line entry of the simulator: it reads the options, loads the demo data, starts listening
 * and then runs a GLib main loop until SIGINT or SIGTERM. Exit code 2 means wrong arguments, 1
 * that the data could not be loaded or the port not opened, and 0 an orderly end.
 */
#include <glib-unix.h>
#include <glib.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "simulator.h"

namespace {

void usage() {
  std::fprintf(stderr,
               "usage: service_simulator [--port N] [--data DIR] [--control]\n"
               "  --port N   port of ws://localhost:N/wamp and the bridge (default 8081; 0: any)\n"
               "  --data DIR folder of the demo data (default: the source folder's data/)\n"
               "  --control  serve the test switches below /control/ (notice file, version\n"
               "             check, stalls, management figures)\n");
}

gboolean quit(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 8081;
  std::string dataDir = SERVICE_SIMULATOR_DATA_DIR;
  bool control = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // An option that lacks its value as the last argument fails this test and ends in the usage
    // text.
    if (arg == "--port" && i + 1 < argc) {
      try {
        port = std::stoi(argv[++i]);
      } catch (...) {
        usage();
        return 2;
      }
      if (port < 0 || port > 65535) {
        usage();
        return 2;
      }
    } else if (arg == "--data" && i + 1 < argc) {
      dataDir = argv[++i];
    } else if (arg == "--control") {
      control = true;
    } else {
      usage();
      return 2;
    }
  }
  mensalo::simulator::SimulatorData data;
  try {
    data = mensalo::simulator::loadSimulatorData(dataDir);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "service_simulator: %s\n", e.what());
    return 1;
  }
  mensalo::simulator::ServiceSimulator simulator(std::move(data));
  simulator.enableControl(control);
  std::string error;
  if (!simulator.listen(port, &error)) {
    std::fprintf(stderr, "service_simulator: cannot listen on port %d: %s\n", port, error.c_str());
    return 1;
  }
  // Asks the simulator for the port, since with --port 0 the number is not known beforehand. The
  // flush matters when stdout is a pipe, where the line would otherwise wait in the buffer while
  // the loop runs.
  std::printf("listening on ws://localhost:%d/wamp\n", simulator.port());
  std::fflush(stdout);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_unix_signal_add(SIGINT, quit, loop);
  g_unix_signal_add(SIGTERM, quit, loop);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  return 0;
}

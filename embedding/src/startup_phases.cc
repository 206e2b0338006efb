/*
 * Prints each phase and flushes it at once, so that a reader on a pipe sees it without delay.
 */
#include "mensalo/embedding/startup_phases.h"

#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" void mensalo_report_startup_phase(const char* name) {
  // Read once, at the first call; later changes have no effect.
  static const bool enabled = [] {
    const char* report = std::getenv("MENSALO_REPORT_FIRST_FRAME");
    return report != nullptr && std::strcmp(report, "1") == 0;
  }();
  if (!enabled || name == nullptr) return;
  std::fprintf(stdout, "mensalo: phase %s %" G_GINT64_FORMAT "\n", name, g_get_monotonic_time());
  std::fflush(stdout);
}

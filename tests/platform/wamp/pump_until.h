#pragma once

#include <glib.h>

#include "mensalo/async/virtual_clock.h"

namespace mensalo {

// Pumps the GLib loop (sockets) and the virtual clock's posted work until pred holds; the real
// time bound only stops a broken test.
template <typename P>
bool pumpUntil(VirtualClock& clock, P pred, int boundMs = 10000) {
  gint64 end = g_get_monotonic_time() + static_cast<gint64>(boundMs) * 1000;
  while (!pred()) {
    if (g_get_monotonic_time() > end) return false;
    g_main_context_iteration(nullptr, FALSE);
    clock.drain();
  }
  return true;
}

}  // namespace mensalo

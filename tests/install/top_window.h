#pragma once

#include <optional>
#include <string>

namespace mensalo::testing {

// What X knows of a process's top-level window (kept apart: Xlib's macros clash with GoogleTest).
struct TopWindow {
  std::string resName;
  std::string resClass;
  bool hasIcon = false;  // _NET_WM_ICON is set
};

// The shown top-level window whose _NET_WM_PID is PID on $DISPLAY; none while there is none.
std::optional<TopWindow> findTopWindow(long pid);

}  // namespace mensalo::testing

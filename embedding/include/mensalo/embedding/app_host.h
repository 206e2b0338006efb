#pragma once

#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "mensalo/embedding/method_channel.h"

namespace mensalo::embedding {

// What the view hands to the application library when it starts it.
struct AppHost {
  std::vector<std::string> arguments;    // the entry-point arguments, without the program name
  BinaryMessenger* messenger = nullptr;  // owned by the view; lives as long as the view
  GtkContainer* container = nullptr;     // the view itself: the application adds its UI here
};

// The one symbol the application library exports. Returns 0 on success.
extern "C" {
using AppStartFunction = int (*)(AppHost* host);
}
inline constexpr const char* kAppStartSymbol = "mensalo_app_start";
// What the application can begin while the window is made (the first frame's pictures): called
// once on the thread that loaded the library ahead of the start, if the library has it.
extern "C" {
using AppPrepareFunction = void (*)();
}
inline constexpr const char* kAppPrepareSymbol = "mensalo_app_prepare";
// What the application can begin once the toolkit has started, on the main thread (work that
// needs the toolkit's settings): called once, if the library has it.
inline constexpr const char* kAppToolkitStartedSymbol = "mensalo_app_toolkit_started";
inline constexpr const char* kAppLibraryName = "libmensalo_app.so";

}  // namespace mensalo::embedding

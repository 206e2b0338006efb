# Precompiled headers for the gtkmm-heavy targets. A gtkmm translation unit spends most of its time
# in the same third-party headers; they are compiled once per build into two headers: one for the
# application's layers and one, adding GoogleTest, for the tests and their support libraries. Every
# other target reuses one of them (REUSE_FROM), so no header is precompiled twice. A reuse needs
# the same flags as the host: the hosts are static libraries (-fPIC), and the test executables are
# compiled with -fPIC too (-Winvalid-pch with -Werror turns a mismatch into a build failure).
option(MENSALO_PCH "Precompile the third-party headers of the gtkmm-heavy targets" ON)

set(MENSALO_PCH_HEADERS
  <algorithm> <any> <cmath> <cstdint> <functional> <map> <memory> <optional> <stdexcept>
  <string> <string_view> <utility> <vector>
  <nlohmann/json.hpp>
  <sigc++/sigc++.h> <glibmm/main.h> <glibmm/ustring.h> <cairomm/context.h>
  <gtkmm/box.h> <gtkmm/button.h> <gtkmm/container.h> <gtkmm/cssprovider.h>
  <gtkmm/drawingarea.h> <gtkmm/entry.h> <gtkmm/eventbox.h> <gtkmm/label.h> <gtkmm/overlay.h>
  <gtkmm/scrolledwindow.h> <gtkmm/stylecontext.h> <gtkmm/widget.h> <gtkmm/window.h>)

# The host of a precompiled header: an empty static library that carries the flags of its users.
function(mensalo_add_pch_host name)
  cmake_parse_arguments(P "" "" "HEADERS;LIBS" ${ARGN})
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}.cc "// Hosts the precompiled header.\n")
  add_library(${name} STATIC ${CMAKE_CURRENT_BINARY_DIR}/${name}.cc)
  target_link_libraries(${name} PUBLIC ${P_LIBS})
  target_precompile_headers(${name} PRIVATE ${P_HEADERS})
endfunction()

# Makes the target use the precompiled header of the host.
function(mensalo_use_pch target host)
  if(NOT MENSALO_PCH OR NOT TARGET ${host})
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    # The hosts are compiled as position-independent code for libraries; so is the executable.
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${target} PRIVATE -fPIC)
  endif()
  target_precompile_headers(${target} REUSE_FROM ${host})
endfunction()

# Runs the layer check over the fixture tree and expects exactly the faults planted there.
execute_process(
  COMMAND ${CMAKE_COMMAND} -DROOT=${FIXTURE}
    "-DLAYERS=lib_models:extensions,models|lib_services:channels,services|lib_widgets:widgets|lib_screens:screens"
    "-DPRIVATE=channels:services" "-DFORBIDDEN=screens:mensalo/wamp/" -P ${CHECK}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "The layer check passed a tree with upward includes:\n${output}")
endif()
set(expected
  "src/extensions/text.h: src/extensions (lib_models) may not include src/models/record.h (lib_models)"
  "src/services/bad_service.cc: src/services (lib_services) may not include src/widgets/panel.h (lib_widgets)"
  "src/screens/page_screen.cc: src/screens may not include mensalo/wamp/errors.h"
  "src/screens/page_screen.cc: only services may include src/channels/channel.h"
  "src/screens/remote_page_screen.cc: src/screens may not reach mensalo/wamp/session.h through src/services/outer_service.h -> src/services/remote_service.h"
  "src/widgets/relative_panel.cc: \"panel.h\" is relative: name it from the source root"
  "src/widgets/relative_panel.cc: \"../models/record.h\" is relative: name it from the source root"
  "src/widgets/relative_panel.cc: \"src/widgets/../screens/page.h\" is relative: name it from the source root"
  "src/widgets/relative_panel.cc: <mensalo/../mensalo/wamp/errors.h> is relative: name it from the source root")
foreach(fault ${expected})
  string(FIND "${output}" "${fault}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "Missing fault '${fault}' in:\n${output}")
  endif()
endforeach()
# Nothing else: screens may include widgets, services may include channels and service headers that
# include the WAMP client (in a cycle, too), and a system header stays in angle brackets.
string(REGEX MATCHALL "src/[a-z_/]+\\.(h|cc): " faults "${output}")
list(LENGTH faults count)
if(NOT count EQUAL 9)
  message(FATAL_ERROR "Expected 9 faults, found ${count}:\n${output}")
endif()

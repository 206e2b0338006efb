# Shared by every plug-in folder: the argument helpers and mensalo_add_plugin().
include_guard(GLOBAL)

add_library(mensalo_plugin_support INTERFACE)
target_include_directories(mensalo_plugin_support INTERFACE ${CMAKE_CURRENT_LIST_DIR}/include)
target_link_libraries(mensalo_plugin_support INTERFACE mensalo_embedding PkgConfig::GTK3
                      nlohmann_json::nlohmann_json)

# mensalo_add_plugin(<target> CORE_SOURCES ... SOURCES ... [LIBS ...])
# <target>_core: the plug-in's code with its test seams, a static library the tests link.
# <target>: the shared library that ships; it exports only <target>_register_with_registrar.
function(mensalo_add_plugin target)
  cmake_parse_arguments(P "" "" "CORE_SOURCES;SOURCES;LIBS" ${ARGN})
  add_library(${target}_core STATIC ${P_CORE_SOURCES})
  target_include_directories(${target}_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(${target}_core PUBLIC mensalo_plugin_support ${P_LIBS})
  set_target_properties(${target}_core PROPERTIES CXX_VISIBILITY_PRESET hidden
                        VISIBILITY_INLINES_HIDDEN ON)

  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  file(WRITE ${script} "{ global: ${target}_register_with_registrar; local: *; };\n")
  add_library(${target} SHARED ${P_SOURCES})
  # The shell includes the registration header and links the library.
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(${target} PUBLIC mensalo_embedding PRIVATE ${target}_core)
  target_link_options(${target} PRIVATE "LINKER:--version-script=${script}")
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden
                        VISIBILITY_INLINES_HIDDEN ON LINK_DEPENDS ${script})
endfunction()

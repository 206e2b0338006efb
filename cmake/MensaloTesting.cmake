# mensalo_add_test(<name> LABEL <unit|widget|keyring|simulator> [TIMEOUT <s>] SOURCES ... [LIBS ...])
# One test executable; every GoogleTest case becomes a CTest test with the label, stopped after
# TIMEOUT seconds (120 unless said).
find_package(GTest REQUIRED)
include(GoogleTest)

function(mensalo_add_test name)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest mensalo_test_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Tests of the application and its widgets share the tests' precompiled header.
  foreach(lib ${T_LIBS})
    if(lib MATCHES "^(mensalo_app_.*|widgets_test_support|mensalo_fake_channels)$")
      mensalo_use_pch(${name} mensalo_test_pch)
      break()
    endif()
  endforeach()
  # gtest_discover_tests (CMake 3.25) keeps only the first entry of a multi-entry ENVIRONMENT, so
  # the test command itself starts through env with the variables.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "/usr/bin/env;MENSALO_SOURCE_DIR=${CMAKE_SOURCE_DIR};MENSALO_BUILD_DIR=${CMAKE_BINARY_DIR};MENSALO_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output;GSETTINGS_BACKEND=memory;NO_AT_BRIDGE=1")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "MENSALO_SOURCE_DIR=${CMAKE_SOURCE_DIR};MENSALO_BUILD_DIR=${CMAKE_BINARY_DIR};MENSALO_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output;GSETTINGS_BACKEND=memory;NO_AT_BRIDGE=1")
endfunction()

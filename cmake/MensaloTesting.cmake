# mensalo_add_test(<name> LABEL <unit|widget|keyring|simulator> [TIMEOUT <s>] [SHARDS <n>]
#                  [ALONE <pattern>...] SOURCES ... [LIBS ...])
# One test executable. Its GoogleTest cases run together in a few processes (shards, about
# MENSALO_SHARD_CASES_<LABEL> cases each, or SHARDS of them), each case stopped after TIMEOUT
# seconds (120 unless said); the cases that ALONE names (GoogleTest filter patterns such as
# Suite.Case or Suite.*) keep a process of their own. cmake/MensaloTestCases.cmake registers them
# when ctest starts.
find_package(GTest REQUIRED)

# How many cases share a process, by label: the more a case costs, the fewer, so that the shards
# spread over the cores.
set(MENSALO_SHARD_CASES_unit 400)
set(MENSALO_SHARD_CASES_widget 40)
set(MENSALO_SHARD_CASES_keyring 40)
set(MENSALO_SHARD_CASES_simulator 12)
# What a case costs relative to the others, by label: ctest starts the costly shards first.
set(MENSALO_CASE_COST_unit 1)
set(MENSALO_CASE_COST_widget 10)
set(MENSALO_CASE_COST_keyring 10)
set(MENSALO_CASE_COST_simulator 30)

function(mensalo_add_test name)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT;SHARDS" "SOURCES;LIBS;ALONE" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  if(NOT DEFINED MENSALO_SHARD_CASES_${T_LABEL})
    message(FATAL_ERROR "${name}: LABEL must be unit, widget, keyring or simulator, not ${T_LABEL}")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  mensalo_unity(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest mensalo_test_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Tests of the application and its widgets share the tests' precompiled header.
  foreach(lib ${T_LIBS})
    if(lib MATCHES "^(mensalo_app_.*|widgets_test_support|mensalo_fake_channels)$")
      mensalo_use_pch(${name} mensalo_test_pch)
      break()
    endif()
  endforeach()

  set(env
    "MENSALO_SOURCE_DIR=${CMAKE_SOURCE_DIR}" "MENSALO_BUILD_DIR=${CMAKE_BINARY_DIR}"
    "MENSALO_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output" "GSETTINGS_BACKEND=memory"
    "NO_AT_BRIDGE=1")
  # The list of its cases, written as soon as it is linked (it needs no display), for ctest.
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND /usr/bin/env ${env} ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:${name}>
      --gtest_list_tests > ${CMAKE_CURRENT_BINARY_DIR}/${name}_cases.txt
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  file(WRITE "${script}"
    "set(_mt_name [==[${name}]==])\n"
    "set(_mt_exe [==[${CMAKE_BINARY_DIR}/tests/${name}]==])\n"
    "set(_mt_dir [==[${CMAKE_BINARY_DIR}/tests]==])\n"
    "set(_mt_label [==[${T_LABEL}]==])\n"
    "set(_mt_timeout ${T_TIMEOUT})\n"
    "set(_mt_shard_cases ${MENSALO_SHARD_CASES_${T_LABEL}})\n"
    "set(_mt_shards [==[${T_SHARDS}]==])\n"
    "set(_mt_cost ${MENSALO_CASE_COST_${T_LABEL}})\n"
    "set(_mt_alone [==[${T_ALONE}]==])\n"
    "set(_mt_env [==[${env}]==])\n"
    "set(_mt_cache [==[${CMAKE_CURRENT_BINARY_DIR}/${name}]==])\n"
    "include([==[${CMAKE_SOURCE_DIR}/cmake/MensaloTestCases.cmake]==])\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()

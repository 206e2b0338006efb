# Read by ctest (through the TEST_INCLUDE_FILES script that mensalo_add_test writes for each test
# program): registers the program's GoogleTest cases.
#
# By default the cases of a program run together, in a few shards of one process each (starting a
# process, and GTK in it, cost more than most cases). Cases named ALONE keep a process of their
# own. With MENSALO_TEST_EACH_CASE set (./test sets it for -R and -E) every case is a test of its
# own, named Suite.Case as GoogleTest names it, so that a regular expression picks cases.
#
# The including script sets:
#   _mt_name, _mt_exe, _mt_dir (working directory), _mt_label, _mt_timeout (seconds per case),
#   _mt_shard_cases (cases per shard), _mt_shards (a fixed number of shards, or empty),
#   _mt_cost (relative cost of a case, for ctest to start the long shards first),
#   _mt_alone (GoogleTest filter patterns), _mt_env (KEY=VALUE list), _mt_cache (file prefix).

if(NOT EXISTS "${_mt_exe}")
  add_test(${_mt_name}_NOT_BUILT ${_mt_name}_NOT_BUILT)
  return()
endif()

set(_mt_command /usr/bin/env ${_mt_env})

# The cases' full names (Suite.Case, Instance/Suite.Case/0) from the program's own list, which the
# build writes beside it (mensalo_add_test); listed here when that is missing or older.
set(_mt_list "${_mt_cache}_cases.txt")
if(NOT EXISTS "${_mt_list}" OR NOT "${_mt_list}" IS_NEWER_THAN "${_mt_exe}")
  execute_process(
    COMMAND ${_mt_command} "${_mt_exe}" --gtest_list_tests
    WORKING_DIRECTORY "${_mt_dir}"
    TIMEOUT 300
    OUTPUT_FILE "${_mt_list}"
    ERROR_VARIABLE _mt_error
    RESULT_VARIABLE _mt_result)
  if(NOT _mt_result EQUAL 0)
    file(REMOVE "${_mt_list}")
    message(FATAL_ERROR "${_mt_exe} --gtest_list_tests failed (${_mt_result}):\n${_mt_error}")
  endif()
endif()
file(READ "${_mt_list}" _mt_output)
# Only the names are kept: the parameters' descriptions after '#' may hold anything.
foreach(_mt_char "[" "]" ";")
  string(REPLACE "${_mt_char}" "" _mt_output "${_mt_output}")
endforeach()
string(REPLACE "\n" ";" _mt_lines "${_mt_output}")
set(_mt_suite "")
set(_mt_names "")
foreach(_mt_line IN LISTS _mt_lines)
  string(REGEX REPLACE " *#.*$" "" _mt_line "${_mt_line}")
  if(_mt_line MATCHES "^  +([^ ]+)$")
    list(APPEND _mt_names "${_mt_suite}.${CMAKE_MATCH_1}")
  elseif(_mt_line MATCHES "^([^ ]+)\\.$")
    set(_mt_suite "${CMAKE_MATCH_1}")
  endif()
endforeach()

# One case in a process of its own, a test named as the case.
function(_mt_add_case case)
  add_test("${case}" ${_mt_command} MENSALO_CASE_TIMEOUT=${_mt_timeout}
    "${_mt_exe}" "--gtest_filter=${case}")
  set_tests_properties("${case}" PROPERTIES WORKING_DIRECTORY "${_mt_dir}"
    LABELS "${_mt_label}" TIMEOUT ${_mt_timeout} COST ${_mt_cost})
endfunction()

if(NOT "$ENV{MENSALO_TEST_EACH_CASE}" STREQUAL "")
  # Every case a test of its own, in a process of its own.
  foreach(_mt_case IN LISTS _mt_names)
    _mt_add_case("${_mt_case}")
  endforeach()
  return()
endif()

# The cases that run alone: GoogleTest's filter patterns (* and ?) turned into expressions.
set(_mt_alone_names "")
foreach(_mt_pattern IN LISTS _mt_alone)
  string(REGEX REPLACE "([.^$+(){}|\\\\])" "\\\\\\1" _mt_regex "${_mt_pattern}")
  string(REPLACE "*" ".*" _mt_regex "${_mt_regex}")
  string(REPLACE "?" "." _mt_regex "${_mt_regex}")
  set(_mt_found FALSE)
  foreach(_mt_case IN LISTS _mt_names)
    if(_mt_case MATCHES "^${_mt_regex}$")
      list(APPEND _mt_alone_names "${_mt_case}")
      set(_mt_found TRUE)
    endif()
  endforeach()
  if(NOT _mt_found)
    message(WARNING "${_mt_name}: no case matches ALONE ${_mt_pattern}")
  endif()
endforeach()
list(REMOVE_DUPLICATES _mt_alone_names)

foreach(_mt_case IN LISTS _mt_alone_names)
  _mt_add_case("${_mt_case}")
endforeach()

# The others in shards: GoogleTest deals them out in turn (GTEST_SHARD_INDEX of
# GTEST_TOTAL_SHARDS), so each shard gets its share of every suite.
list(LENGTH _mt_names _mt_count)
list(LENGTH _mt_alone_names _mt_alone_count)
math(EXPR _mt_count "${_mt_count} - ${_mt_alone_count}")
if(_mt_count GREATER 0)
  if(_mt_shards)
    set(_mt_total ${_mt_shards})
  else()
    math(EXPR _mt_total "(${_mt_count} + ${_mt_shard_cases} - 1) / ${_mt_shard_cases}")
  endif()
  if(_mt_total GREATER _mt_count)
    set(_mt_total ${_mt_count})
  endif()
  set(_mt_filter "")
  if(_mt_alone_names)
    string(REPLACE ";" ":" _mt_filter "-${_mt_alone_names}")
    set(_mt_filter "--gtest_filter=${_mt_filter}")
  endif()
  # The cases of a shard each keep their time limit (the program stops a case that passes it);
  # the shard's own limit only catches a program that hangs between cases.
  math(EXPR _mt_per_shard "(${_mt_count} + ${_mt_total} - 1) / ${_mt_total}")
  math(EXPR _mt_shard_timeout "${_mt_timeout} * ${_mt_per_shard} + 60")
  math(EXPR _mt_last "${_mt_total} - 1")
  foreach(_mt_index RANGE ${_mt_last})
    if(_mt_total EQUAL 1)
      set(_mt_test "${_mt_name}")
    else()
      math(EXPR _mt_number "${_mt_index} + 1")
      set(_mt_test "${_mt_name}.${_mt_number}of${_mt_total}")
    endif()
    add_test("${_mt_test}" ${_mt_command} MENSALO_CASE_TIMEOUT=${_mt_timeout}
      GTEST_TOTAL_SHARDS=${_mt_total} GTEST_SHARD_INDEX=${_mt_index}
      "${_mt_exe}" ${_mt_filter})
    math(EXPR _mt_shard_cost "${_mt_cost} * ${_mt_per_shard}")
    set_tests_properties("${_mt_test}" PROPERTIES WORKING_DIRECTORY "${_mt_dir}"
      LABELS "${_mt_label}" TIMEOUT ${_mt_shard_timeout} COST ${_mt_shard_cost})
  endforeach()
endif()

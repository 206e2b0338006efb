# A compiler cache, when the machine has one, makes rebuilds in fresh checkouts cheap; the build
# never needs it.
find_program(MENSALO_CCACHE ccache)
if(MENSALO_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_C_COMPILER_LAUNCHER ${MENSALO_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${MENSALO_CCACHE})
endif()

# Warnings and sanitizers for every target of the project.
add_compile_options(-Wall -Wextra -Wpedantic)
if(MENSALO_WARNINGS_AS_ERRORS)
  add_compile_options(-Werror)
endif()
if(MENSALO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Relative relocations packed into a bitmap (DT_RELR, read by glibc 2.36 on): the application
# library's 87,000 of them took 2 MB of tables that every start reads and keeps resident.
include(CheckLinkerFlag)
check_linker_flag(CXX "LINKER:-z,pack-relative-relocs" MENSALO_LINKER_PACKS_RELOCS)
if(MENSALO_LINKER_PACKS_RELOCS)
  add_link_options("LINKER:-z,pack-relative-relocs")
endif()

# The release build is optimised for size. The application's own code is mostly calls into the
# toolkit, and what a start runs of it stays resident: -O3 made the library's code 5.5 MB and kept
# 4.4 MB of it resident on a calendar page, -Os makes it 2.4 MB at about the same start-up time.
# Code that reads the backend's replies (the WAMP client, the models built from JSON), a file that
# loops over every pixel of a picture and the benchmarks are compiled for speed instead
# (MENSALO_SPEED_OPTIONS): at -Os a week's reply took a third longer to load. Each function gets a
# section of its own, so that the linker can place the ones a start runs together
# (entrypoints/CMakeLists.txt) and drop the ones nothing calls.
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  foreach(lang C CXX)
    string(REGEX REPLACE "-O[0-9s]" "-Os" CMAKE_${lang}_FLAGS_RELEASE "${CMAKE_${lang}_FLAGS_RELEASE}")
  endforeach()
  add_compile_options(-ffunction-sections)
  set(MENSALO_SPEED_OPTIONS -O2)
else()
  set(MENSALO_SPEED_OPTIONS)
endif()

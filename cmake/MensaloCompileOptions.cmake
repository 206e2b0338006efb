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

# Adds every direct subfolder of DIR that has a CMakeLists.txt, so new folders join the build by themselves.
function(mensalo_add_subdirectories dir)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir} ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# Unity batches: the sources of a target are compiled a few at a time as one unit, so the headers
# they share are read, and their inline and template code compiled, once per batch instead of
# once per file; under the test build's sanitizers that is most of a unit's time. A batch holds
# files of one folder only (at most MENSALO_UNITY_FILES of them, dealt out evenly), so a file meets
# the files beside it and no others, and a new file joins its folder's batch by itself. The files
# of one folder must therefore not share a name inside them (an anonymous namespace, a static
# function); a file that cannot join has SKIP_UNITY_BUILD_INCLUSION. -DMENSALO_UNITY=OFF compiles
# every file alone, which also finds an include that a file lacks.
option(MENSALO_UNITY "Compile the sources of each layer and test program in batches" ON)
set(MENSALO_UNITY_FILES 8 CACHE STRING "Most files in one unity batch")

function(mensalo_unity target)
  if(NOT MENSALO_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(folders)
  foreach(source ${sources})
    if(NOT source MATCHES "\\.cc$")
      continue()
    endif()
    get_source_file_property(skip ${source} SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(options ${source} COMPILE_OPTIONS)
    if(skip OR options)
      continue()
    endif()
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
    get_filename_component(folder ${path} DIRECTORY)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${folder})
    string(MAKE_C_IDENTIFIER "${folder}" id)
    if(NOT id IN_LIST folders)
      list(APPEND folders ${id})
      set(files_${id})
    endif()
    list(APPEND files_${id} ${source})
  endforeach()
  foreach(id ${folders})
    list(SORT files_${id})
    list(LENGTH files_${id} count)
    if(count LESS 2)
      # A file alone stays as it is.
      continue()
    endif()
    math(EXPR batches "(${count} + ${MENSALO_UNITY_FILES} - 1) / ${MENSALO_UNITY_FILES}")
    math(EXPR per_batch "(${count} + ${batches} - 1) / ${batches}")
    set(index 0)
    foreach(source ${files_${id}})
      math(EXPR batch "${index} / ${per_batch}")
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES
        UNITY_GROUP "${id}_${batch}")
      math(EXPR index "${index} + 1")
    endforeach()
  endforeach()
  # A class defined in one file of a batch seems to the compiler to come from a header: its
  # warning about members of types with internal linkage only holds for real headers, which the
  # build without batches still checks.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

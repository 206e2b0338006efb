# What the program is called on the desktop, and how `cmake --install <build> --prefix PREFIX`
# lays it out: PREFIX/bin/mensalo, its private libraries in PREFIX/lib/mensalo, its assets in
# PREFIX/share/mensalo/assets, and a desktop entry, icons and AppStream metadata under the
# application identifier. Included before the subfolders (they read the identity and the layout);
# mensalo_install_program() runs after them, once every shipped target exists.
include_guard(GLOBAL)

# Each tenant is a product of its own on the desktop: its own identifier (GApplication id,
# program name, icon name, desktop entry and metadata name), name, homepage and publisher.
if(MENSALO_TENANT STREQUAL "plattora")
  set(MENSALO_APP_ID "org.example.mensalo.plattora")
  set(MENSALO_APP_NAME "Plattora")
  set(MENSALO_APP_HOMEPAGE "https://www.plattora.example")
  set(MENSALO_APP_DEVELOPER "Plattora Schulcatering GmbH")
elseif(MENSALO_TENANT STREQUAL "vik")
  set(MENSALO_APP_ID "org.example.mensalo.vik")
  set(MENSALO_APP_NAME "VIK Mittagessen")
  set(MENSALO_APP_HOMEPAGE "https://www.vik.example")
  set(MENSALO_APP_DEVELOPER "Verein für Kinderverpflegung e. V.")
else()
  set(MENSALO_APP_ID "org.example.mensalo")
  set(MENSALO_APP_NAME "Mensalo")
  set(MENSALO_APP_HOMEPAGE "https://www.mensalo.example")
  set(MENSALO_APP_DEVELOPER "Mensalo Verpflegung GmbH")
endif()

# The installed layout below the prefix. The libraries are the program's own, not for other
# programs to link, so they keep to a folder of their own.
set(MENSALO_INSTALL_BINDIR bin)
set(MENSALO_INSTALL_LIBDIR lib/mensalo)
set(MENSALO_INSTALL_ASSETDIR share/mensalo/assets)
# The same folders as seen from the executable, for its run path and its asset lookup.
file(RELATIVE_PATH MENSALO_INSTALL_LIBDIR_FROM_BIN /p/${MENSALO_INSTALL_BINDIR}
     /p/${MENSALO_INSTALL_LIBDIR})
file(RELATIVE_PATH MENSALO_INSTALL_ASSETDIR_FROM_BIN /p/${MENSALO_INSTALL_BINDIR}
     /p/${MENSALO_INSTALL_ASSETDIR})

set(MENSALO_DESKTOP_DATA_DIR ${CMAKE_CURRENT_LIST_DIR}/../desktop_shell/data)
# Hicolor sizes besides the scalable icon: menus, panels and software centres ask for these.
set(MENSALO_ICON_SIZES 16 24 32 48 64 128 256)

# The shared libraries that TARGETS need at run time, found through their link libraries
# (the shell links the embedding and the plug-ins; the view loads the application library).
function(_mensalo_shared_libraries out)
  set(seen)
  set(shared)
  set(queue ${ARGN})
  while(queue)
    list(POP_FRONT queue t)
    if(NOT TARGET ${t} OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(imported ${t} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
      list(APPEND shared ${t})
    endif()
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(libs ${t} ${property})
      if(libs)
        # Entries may be generator expressions ($<LINK_LIBRARY:WHOLE_ARCHIVE,x>): take the names.
        foreach(lib ${libs})
          string(REGEX MATCHALL "[A-Za-z0-9_.+:-]+" names "${lib}")
          list(APPEND queue ${names})
        endforeach()
      endif()
    endforeach()
  endwhile()
  set(${out} ${shared} PARENT_SCOPE)
endfunction()

function(mensalo_install_program)
  _mensalo_shared_libraries(libraries mensalo mensalo_app)
  foreach(required mensalo_app mensalo_embedding)
    if(NOT required IN_LIST libraries)
      message(FATAL_ERROR "Install rules: the shared library target ${required} is not shipped")
    endif()
  endforeach()

  # One search path for the build folder and the installed tree, the same in both: the install
  # rewrote a build folder's path in place and padded it to the installed one's length with
  # empty elements, which the loader reads as the current directory.
  set_target_properties(mensalo PROPERTIES
    INSTALL_RPATH "$ORIGIN/lib;$ORIGIN/${MENSALO_INSTALL_LIBDIR_FROM_BIN}"
    BUILD_WITH_INSTALL_RPATH ON)
  set_target_properties(${libraries} PROPERTIES INSTALL_RPATH "$ORIGIN" BUILD_WITH_INSTALL_RPATH ON)
  install(TARGETS mensalo RUNTIME DESTINATION ${MENSALO_INSTALL_BINDIR})
  install(TARGETS ${libraries} LIBRARY DESTINATION ${MENSALO_INSTALL_LIBDIR})
  # The build folder's copy is what the built program reads.
  install(DIRECTORY ${MENSALO_ASSET_DIR}/ DESTINATION ${MENSALO_INSTALL_ASSETDIR})

  set(id ${MENSALO_APP_ID})
  set(out ${CMAKE_BINARY_DIR}/desktop)
  set(icon ${MENSALO_DESKTOP_DATA_DIR}/icons/${MENSALO_TENANT}.svg)
  find_program(MENSALO_RSVG_CONVERT rsvg-convert REQUIRED)
  set(pngs)
  foreach(size ${MENSALO_ICON_SIZES})
    set(png ${out}/icons/${size}x${size}/${id}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${MENSALO_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${icon}
      DEPENDS ${icon} VERBATIM)
    list(APPEND pngs ${png})
    install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(mensalo_desktop_icons ALL DEPENDS ${pngs} COMMENT "Drawing the icons")
  install(FILES ${icon} DESTINATION share/icons/hicolor/scalable/apps RENAME ${id}.svg)

  configure_file(${MENSALO_DESKTOP_DATA_DIR}/mensalo.metainfo.xml.in ${out}/${id}.metainfo.xml
                 @ONLY)
  install(FILES ${out}/${id}.metainfo.xml DESTINATION share/metainfo)

  # The entry starts the program by its full installed path, which is known only when installing
  # (--prefix), so the entry is written then; the placeholder survives this first pass.
  set(MENSALO_EXEC "@MENSALO_EXEC@")
  configure_file(${MENSALO_DESKTOP_DATA_DIR}/mensalo.desktop.in ${out}/${id}.desktop.in @ONLY)
  install(CODE "
    set(mensalo_entry_template \"${out}/${id}.desktop.in\")
    set(mensalo_entry_name ${id}.desktop)
    set(mensalo_program ${MENSALO_INSTALL_BINDIR}/mensalo)
    include(\"${CMAKE_CURRENT_FUNCTION_LIST_DIR}/MensaloInstallEntry.cmake\")")
endfunction()

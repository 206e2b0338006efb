# Runs at install time (from mensalo_install_program): writes the desktop entry with the full
# path of the installed program, quoted the way desktop entries quote an Exec argument.
set(program "${CMAKE_INSTALL_PREFIX}/${mensalo_program}")
set(MENSALO_EXEC "${program}")
if(NOT program MATCHES "^[A-Za-z0-9/._+-]+$")
  # Inside quotes \ " ` $ take a backslash, and the file format doubles every backslash.
  string(REPLACE "\\" "\\\\\\\\" MENSALO_EXEC "${MENSALO_EXEC}")
  foreach(c "\"" "`" "$")
    string(REPLACE "${c}" "\\\\${c}" MENSALO_EXEC "${MENSALO_EXEC}")
  endforeach()
  set(MENSALO_EXEC "\"${MENSALO_EXEC}\"")
endif()
# A literal % is written %% (field codes start with %).
string(REPLACE "%" "%%" MENSALO_EXEC "${MENSALO_EXEC}")
set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/${mensalo_entry_name}")
message(STATUS "Installing: ${entry}")
configure_file("${mensalo_entry_template}" "${entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")

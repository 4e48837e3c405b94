# Installs the desktop entry, run at install time so that it sees the prefix that
# `cmake --install --prefix` or CPack gives. A desktop runs Exec= and tests TryExec= with the
# session's PATH, which may not hold a new prefix's bin folder until the next login (an install
# into ~/.local), so the entry names the program by its full path; only under /usr, whose bin
# folder every session searches, does it keep the plain name.
# In: ENTRY (the source entry, with Exec=pellory), OUTPUT (where to write the installed text),
#     BINDIR (the bin folder, relative to the prefix or absolute), DESTINATION (likewise).
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(command pellory)
  set(program pellory)
else()
  if(IS_ABSOLUTE "${BINDIR}")
    set(command "${BINDIR}/pellory")
  else()
    set(command "${CMAKE_INSTALL_PREFIX}/${BINDIR}/pellory")
  endif()
  # TryExec= holds the bare path, with only the file's string escapes.
  string(REPLACE "\\" "\\\\" program "${command}")
  # The desktop entry's quoting: reserved characters put the path in double quotes, inside which
  # " ` $ and \ take a backslash; then, as in every string of the file, \ is doubled and % too.
  if(command MATCHES "[] \t\n\"'\\\\><~|&;$*?#()`[]")
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" command "${command}")
    set(command "\"${command}\"")
  endif()
  string(REPLACE "\\" "\\\\" command "${command}")
  string(REPLACE "%" "%%" command "${command}")
endif()
file(READ "${ENTRY}" text)
if(NOT text MATCHES "\nExec=pellory " OR NOT text MATCHES "\nTryExec=pellory\n")
  message(FATAL_ERROR "${ENTRY}: the lines Exec=pellory ... and TryExec=pellory are missing")
endif()
string(REPLACE "\nExec=pellory " "\nExec=${command} " text "${text}")
string(REPLACE "\nTryExec=pellory\n" "\nTryExec=${program}\n" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
if(IS_ABSOLUTE "${DESTINATION}")
  set(destination "${DESTINATION}")
else()
  set(destination "${CMAKE_INSTALL_PREFIX}/${DESTINATION}")
endif()
file(INSTALL "${OUTPUT}" DESTINATION "${destination}")

# Runs at install time: the desktop entry names the installed program by its full path, which is
# known only once the prefix given to `cmake --install --prefix` is.
set(RONDELO_PROGRAM "${CMAKE_INSTALL_PREFIX}/bin/rondelo")
set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/rondelo.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${RONDELO_DESKTOP_SOURCE}/rondelo.desktop.in" "${entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")

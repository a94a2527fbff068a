# The Debian package: cpack -G DEB in the build folder. The tree of
# cmake --install under /usr, its data folder in /var/lib/tavor.
set(TAVOR_PASTA_DADOS_PACOTE "/var/lib/tavor")

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "${TAVOR_PACOTE}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "called-ticket display for a notary office's waiting room")
set(CPACK_PACKAGE_DESCRIPTION "The waiting-room screen of a notary office: a full-screen window that
shows the ticket being called, its desk, the three previous calls, the date,
the clock and a scrolling message, with a chime on each call, read from the
office's Firebird database. With the desks' command-line tool, the office
database's scripts and a kiosk session that runs the display alone, under X
or under the Wayland kiosk compositor cage.")
set(CPACK_PACKAGE_CONTACT "${TAVOR_MANTENEDOR}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The libraries the programs link come from the binaries; the embedded engine
# and its character sets are loaded at run time, so they are named here, as
# are the kiosk session's xset (it runs while "xset q" answers) and pgrep,
# and isql-fb, through which tavor_criar_banco sets up the office database.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "adduser, firebird3.0-server-core, firebird3.0-utils, qt6-wayland, x11-xserver-utils, procps")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "fonts-liberation, fonts-dejavu-core, fonts-crosextra-caladea, xinit, unclutter-xfixes | unclutter")
# The Wayland kiosk session's compositor.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cage")

# The engine's files come from those packages: the program's Firebird root
# links to them, and the postinst copies the character-set module, again
# whenever Firebird's intl folder changes (the trigger).
set(TAVOR_PASTA_PROGRAMA_PACOTE "${CPACK_PACKAGING_INSTALL_PREFIX}/${TAVOR_INSTALA_PROGRAMA}")
foreach(script postinst prerm postrm triggers)
  configure_file(${CMAKE_SOURCE_DIR}/instalacao/debian/${script}.in ${CMAKE_BINARY_DIR}/debian/${script} @ONLY)
  list(APPEND CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${CMAKE_BINARY_DIR}/debian/${script}")
endforeach()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

# The package's install names its data folder.
configure_file(${CMAKE_SOURCE_DIR}/cmake/PacoteProjeto.cmake.in ${CMAKE_BINARY_DIR}/PacoteProjeto.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_BINARY_DIR}/PacoteProjeto.cmake")

include(CPack)

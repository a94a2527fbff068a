# cmake --install: one folder tree under the prefix (default /opt/tavor).
#   lib/tavor/        the program's folder: the display, the desk tool, the
#                     publisher tool when it is built, the chime, the Firebird
#                     root, the kiosk session's start script and the database
#                     set-up (tavor_criar_banco)
#   bin/              links to the programs and to tavor_criar_banco
#   share/man/man1/   their manual pages
#   share/tavor/db/   the office database's scripts
#   share/xsessions/  the kiosk session
#   share/wayland-sessions/  the kiosk session under cage
# The display writes its settings, log and TEMP in its own folder, or in the
# data folder named at install time:
#   TAVOR_PASTA_DADOS=/var/lib/tavor cmake --install build
# A build folder configured before this default existed holds CMake's own
# /usr/local: it gets the default once too.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT
   OR (NOT DEFINED TAVOR_PREFIXO_PADRAO AND CMAKE_INSTALL_PREFIX STREQUAL "/usr/local"))
  set(CMAKE_INSTALL_PREFIX "/opt/tavor" CACHE PATH "Where cmake --install puts the programs" FORCE)
endif()
set(TAVOR_PREFIXO_PADRAO ON CACHE INTERNAL "The install prefix's default has been applied")
set(TAVOR_INSTALA_PROGRAMA "lib/tavor")
set(TAVOR_INSTALA_BANCO "share/tavor/db")
set(TAVOR_PACOTE "tavor-monitor-senha")
set(TAVOR_MANTENEDOR "Equipe Tavor <tavor@example.org>" CACHE STRING "Maintainer named in the Debian package")

set(TAVOR_PROGRAMAS tavor_monitor_senha tavor_mesa)
if(TARGET tavor_publicar)
  list(APPEND TAVOR_PROGRAMAS tavor_publicar)
endif()
install(TARGETS ${TAVOR_PROGRAMAS} RUNTIME DESTINATION ${TAVOR_INSTALA_PROGRAMA})
install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/senha.wav DESTINATION ${TAVOR_INSTALA_PROGRAMA})
install(PROGRAMS ${CMAKE_SOURCE_DIR}/instalacao/painel/tavor_painel DESTINATION ${TAVOR_INSTALA_PROGRAMA})
# The office database's set-up, beside the Firebird root it uses for a file.
install(PROGRAMS ${CMAKE_SOURCE_DIR}/scripts/criar_banco.sh DESTINATION ${TAVOR_INSTALA_PROGRAMA}
  RENAME tavor_criar_banco)
# The commands in bin/, each with its manual page (compressed at install time).
set(TAVOR_COMANDOS ${TAVOR_PROGRAMAS} tavor_criar_banco)
file(GLOB TAVOR_SCRIPTS_BANCO ${CMAKE_SOURCE_DIR}/db/*.sql)
install(FILES ${TAVOR_SCRIPTS_BANCO} DESTINATION ${TAVOR_INSTALA_BANCO})
install(FILES ${CMAKE_SOURCE_DIR}/instalacao/debian/copyright DESTINATION share/doc/${TAVOR_PACOTE})

# What depends on where the tree lands is made at install time.
string(TIMESTAMP TAVOR_DATA_VERSAO "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_SOURCE_DIR}/cmake/InstalaArvore.cmake.in ${CMAKE_BINARY_DIR}/InstalaArvore.cmake @ONLY)
install(SCRIPT ${CMAKE_BINARY_DIR}/InstalaArvore.cmake)

# The Debian package of that tree.
include(${CMAKE_SOURCE_DIR}/cmake/Pacote.cmake)

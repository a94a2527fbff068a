# The programs keep their own Firebird root beside the executables: the
# installed root with a firebird.conf in SuperClassic mode, so that the display,
# the desk tool and isql-fb can share one embedded database file at once.
set(TAVOR_FIREBIRD_SOURCE_ROOT "/usr/lib/x86_64-linux-gnu/firebird/3.0"
    CACHE PATH "Installed Firebird root the project's own root is made from")
set(TAVOR_FIREBIRD_ROOT "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/firebird")

add_custom_command(
  OUTPUT "${TAVOR_FIREBIRD_ROOT}/firebird.conf"
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${TAVOR_FIREBIRD_SOURCE_ROOT} -DTARGET=${TAVOR_FIREBIRD_ROOT}
          -P ${CMAKE_SOURCE_DIR}/cmake/MakeFirebirdRoot.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/MakeFirebirdRoot.cmake
  COMMENT "Making the project's Firebird root")
add_custom_target(firebird_root ALL DEPENDS "${TAVOR_FIREBIRD_ROOT}/firebird.conf")

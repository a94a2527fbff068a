# Called as a script: -DSOURCE=<installed root> -DTARGET=<project root>.
if(NOT EXISTS "${SOURCE}/plugins")
  message(FATAL_ERROR "No Firebird installation at ${SOURCE}")
endif()
file(REMOVE_RECURSE "${TARGET}")
file(MAKE_DIRECTORY "${TARGET}")
file(GLOB entries RELATIVE "${SOURCE}" "${SOURCE}/*")
foreach(entry IN LISTS entries)
  if(entry STREQUAL "firebird.conf" OR entry STREQUAL "intl")
    continue()
  endif()
  file(CREATE_LINK "${SOURCE}/${entry}" "${TARGET}/${entry}" SYMBOLIC)
endforeach()
# The character-set module is not found through a symbolic link: copy it.
file(MAKE_DIRECTORY "${TARGET}/intl")
file(GLOB intl_entries "${SOURCE}/intl/*")
foreach(entry IN LISTS intl_entries)
  get_filename_component(name "${entry}" NAME)
  configure_file("${entry}" "${TARGET}/intl/${name}" COPYONLY)
endforeach()
file(WRITE "${TARGET}/firebird.conf"
  "# Written by the build or the install: several processes share an embedded database file.\n"
  "ServerMode = SuperClassic\n")

# Called as a script: -DSOURCE=<installed root> -DTARGET=<project root>.
# The root holds only what the embedded engine reads: its firebird.conf, the
# engine's plugins, the message file and the character sets (intl/).
#   -DLINK_BASE=<path>  where TARGET lies once installed (TARGET may be a
#                       staging copy): the links are relative to it, so that
#                       they name the installed engine wherever the tree is
#                       unpacked; without it they are absolute
#   -DINTL_COPY=OFF     leave intl/libfbintl.so out: it is copied where the
#                       tree is installed (the package's postinst)
if(NOT EXISTS "${SOURCE}/plugins")
  message(FATAL_ERROR "No Firebird installation at ${SOURCE}")
endif()
if(NOT DEFINED INTL_COPY)
  set(INTL_COPY ON)
endif()
file(REMOVE_RECURSE "${TARGET}")
file(MAKE_DIRECTORY "${TARGET}/intl")

function(liga_firebird entry)
  if(DEFINED LINK_BASE)
    get_filename_component(pasta "${LINK_BASE}/${entry}" DIRECTORY)
    file(RELATIVE_PATH alvo "${pasta}" "${SOURCE}/${entry}")
  else()
    set(alvo "${SOURCE}/${entry}")
  endif()
  file(CREATE_LINK "${alvo}" "${TARGET}/${entry}" SYMBOLIC)
endfunction()

liga_firebird(plugins)
liga_firebird(firebird.msg)
# The character-set module is not loaded through a link: it is a copy. The
# list of character sets beside it may be a link.
if(INTL_COPY)
  configure_file("${SOURCE}/intl/fbintl.conf" "${TARGET}/intl/fbintl.conf" COPYONLY)
  configure_file("${SOURCE}/intl/libfbintl.so" "${TARGET}/intl/libfbintl.so" COPYONLY)
else()
  liga_firebird(intl/fbintl.conf)
endif()
file(WRITE "${TARGET}/firebird.conf"
  "# Written by the build or the install: several processes share an embedded database file.\n"
  "ServerMode = SuperClassic\n")

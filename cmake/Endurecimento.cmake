# The distribution's hardening flags, as dpkg-buildflags gives them for a
# Debian package with every hardening feature on: fortified functions, the
# strong stack protector, format checks, and the read-only, resolved-at-load
# relocations (-z relro, -z now). Optimisation and debug flags stay the build
# type's, and the file-prefix map stays out (the tests find their sources by
# their absolute paths). TAVOR_ENDURECIMENTO=OFF builds without them.
option(TAVOR_ENDURECIMENTO "Build with the distribution's hardening flags (dpkg-buildflags)" ON)

function(tavor_flags_distribuicao p_Variavel p_Saida)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                          ${TAVOR_DPKG_BUILDFLAGS} --get ${p_Variavel}
                  OUTPUT_VARIABLE texto OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE codigo)
  if(NOT codigo EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${p_Variavel} failed")
  endif()
  separate_arguments(flags UNIX_COMMAND "${texto}")
  list(FILTER flags EXCLUDE REGEX "^(-g.*|-O.*|-ffile-prefix-map=.*|-fdebug-prefix-map=.*)$")
  set(${p_Saida} ${flags} PARENT_SCOPE)
endfunction()

if(TAVOR_ENDURECIMENTO)
  find_program(TAVOR_DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT TAVOR_DPKG_BUILDFLAGS)
    message(FATAL_ERROR "dpkg-buildflags (package dpkg-dev) is needed for the hardening flags; "
                        "-DTAVOR_ENDURECIMENTO=OFF builds without them")
  endif()
  tavor_flags_distribuicao(CPPFLAGS cpp)
  tavor_flags_distribuicao(CXXFLAGS cxx)
  tavor_flags_distribuicao(LDFLAGS ld)
  # Fortified functions need optimisation: a Debug build (-O0) would only be
  # warned that they are off.
  foreach(flag IN LISTS cpp)
    if(flag MATCHES "^-D_FORTIFY_SOURCE")
      add_compile_options("$<$<NOT:$<CONFIG:Debug>>:${flag}>")
    else()
      add_compile_options("${flag}")
    endif()
  endforeach()
  add_compile_options(${cxx})
  add_link_options(${ld})
  message(STATUS "Hardening flags: ${cpp} ${cxx} ${ld}")
endif()

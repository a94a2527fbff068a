# The build machine's own update key pair, for builds not given one with
# TAVOR_CHAVE_ATUALIZACAO: $XDG_CONFIG_HOME/tavor/chave-atualizacao (or
# ~/.config/tavor/...) and its ".pub", made here on the first configure when
# missing, the secret readable by its owner only. tavor_publicar signs with
# the same file by default. Sets TAVOR_CHAVE_MAQUINA to the public key file.
if(DEFINED ENV{XDG_CONFIG_HOME} AND IS_ABSOLUTE "$ENV{XDG_CONFIG_HOME}")
  set(_tavor_pasta_chave "$ENV{XDG_CONFIG_HOME}/tavor")
elseif(DEFINED ENV{HOME} AND IS_ABSOLUTE "$ENV{HOME}")
  set(_tavor_pasta_chave "$ENV{HOME}/.config/tavor")
else()
  message(FATAL_ERROR "No home folder for the update key: give one with -DTAVOR_CHAVE_ATUALIZACAO=FILE.pub")
endif()
set(TAVOR_CHAVE_MAQUINA "${_tavor_pasta_chave}/chave-atualizacao.pub")
if(NOT EXISTS "${TAVOR_CHAVE_MAQUINA}")
  if(NOT IS_DIRECTORY "${_tavor_pasta_chave}")
    file(MAKE_DIRECTORY "${_tavor_pasta_chave}")
    file(CHMOD "${_tavor_pasta_chave}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  endif()
  # Several builds may configure at once: one makes the pair, the others use it.
  file(LOCK "${_tavor_pasta_chave}" DIRECTORY GUARD FILE TIMEOUT 300)
  if(NOT EXISTS "${TAVOR_CHAVE_MAQUINA}")
    message(STATUS "Making this machine's update key pair in ${_tavor_pasta_chave}")
    try_run(_tavor_gerou _tavor_compilou "${CMAKE_BINARY_DIR}/gera_chave_atualizacao"
      "${PROJECT_SOURCE_DIR}/cmake/GeraChaveAtualizacao.cpp"
      CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${PROJECT_SOURCE_DIR}/src" -DCMAKE_POSITION_INDEPENDENT_CODE=ON
      CXX_STANDARD 20
      LINK_LIBRARIES Qt6::Core PkgConfig::SODIUM
      COMPILE_OUTPUT_VARIABLE _tavor_saida_compilacao
      RUN_OUTPUT_VARIABLE _tavor_saida_execucao
      ARGS "${_tavor_pasta_chave}/chave-atualizacao")
    if(NOT _tavor_compilou OR NOT _tavor_gerou EQUAL 0)
      message(FATAL_ERROR "Could not make the update key pair in ${_tavor_pasta_chave}: "
                          "${_tavor_saida_execucao}${_tavor_saida_compilacao}")
    endif()
  endif()
  file(LOCK "${_tavor_pasta_chave}" DIRECTORY RELEASE)
endif()

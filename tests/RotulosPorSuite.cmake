# Read by CTest after a program's list of cases (<program>_TESTS), with
# TAVOR_PROGRAMA, TAVOR_ROTULO and TAVOR_SUITES set: adds the label to the
# cases of those suites (or to the cases named Suite.Case there), keeping the
# labels given before.
foreach(caso IN LISTS ${TAVOR_PROGRAMA}_TESTS)
  string(REGEX REPLACE "^([^/.]*/)?([^/.]*)\\..*$" "\\2" suite "${caso}")
  list(FIND TAVOR_SUITES "${suite}" posicao)
  if(posicao EQUAL -1)
    list(FIND TAVOR_SUITES "${caso}" posicao)
  endif()
  if(posicao GREATER -1)
    list(APPEND TAVOR_ROTULOS_${caso} ${TAVOR_ROTULO})
    set_tests_properties("${caso}" PROPERTIES LABELS "${TAVOR_PROGRAMA};${TAVOR_ROTULOS_${caso}}")
    if(TAVOR_ROTULO STREQUAL "servidor")
      set_tests_properties("${caso}" PROPERTIES RESOURCE_LOCK servidor_firebird)
    endif()
  endif()
endforeach()

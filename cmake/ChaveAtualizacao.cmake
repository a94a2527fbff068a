# Writes SAIDA, the unit that gives the public key update releases must be
# signed with, read from CHAVE (a file holding the key in hexadecimal, as
# "tavor_publicar gerar-chave" writes it), or no key when CHAVE is empty.
# Included at configure time, or run as cmake -DCHAVE=... -DSAIDA=... -P.
set(_tavor_chave_hex "")
if(CHAVE)
  file(READ "${CHAVE}" _tavor_chave_hex)
  string(STRIP "${_tavor_chave_hex}" _tavor_chave_hex)
  string(TOLOWER "${_tavor_chave_hex}" _tavor_chave_hex)
  string(LENGTH "${_tavor_chave_hex}" _tavor_chave_tamanho)
  if(NOT _tavor_chave_hex MATCHES "^[0-9a-f]+$" OR NOT _tavor_chave_tamanho EQUAL 64)
    message(FATAL_ERROR "${CHAVE} does not hold a 32-byte public key in hexadecimal")
  endif()
endif()
set(_tavor_chave_fonte "// Generated from ${CHAVE} by cmake/ChaveAtualizacao.cmake.
#include \"update/untAssinatura.h\"

QByteArray ChavePublicaAtualizacao()
{
    return QByteArray::fromHex(\"${_tavor_chave_hex}\");
}
")
set(_tavor_chave_anterior "")
if(EXISTS "${SAIDA}")
  file(READ "${SAIDA}" _tavor_chave_anterior)
endif()
if(NOT _tavor_chave_anterior STREQUAL _tavor_chave_fonte)
  file(WRITE "${SAIDA}" "${_tavor_chave_fonte}")
endif()

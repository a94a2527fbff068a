#!/usr/bin/env bash
# The README's pictures of the display: the demo office, with an office's
# long names (a 60-character office name, a 60-character location, a
# 200-character footer), on a virtual X screen of each size (Xvfb, no window
# manager, as on a kiosk), the simulated desk calling a ticket every two
# seconds, and a picture of the whole screen after a few calls.
# Usage: captura_tela.sh                  docs/painel_1920x1080.png, _1366x768, _3840x2160, _1080x1920
#        captura_tela.sh WxH FILE.png     one screen
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${TAVOR_CAPTURA_NA_TELA:-}" ]; then
  ./scripts/instalar_dependencias.sh xvfb
  ./scripts/compilar.sh
  ./scripts/preparar_demo.sh
  # The office as a large one names itself and its rooms.
  printf '%s\n' \
    "UPDATE ROZERERO SET NOME = 'Cartório do 12º Tabelionato de Notas e Protestos de São José';" \
    "UPDATE ATEND_TERMINAL SET LOCAL_ATEND = 'Sala de Atendimento Preferencial e de Escrituras, Térreo, B2' WHERE CODATEND_TERM = 1;" \
    "UPDATE ATEND_TERMINAL SET LOCAL_ATEND = 'Guichê de Escrituras' WHERE CODATEND_TERM = 3;" \
    "COMMIT;" \
    | FIREBIRD=${FIREBIRD:-$PWD/build/bin/firebird} isql-fb -q -ch UTF8 -user SYSDBA -bail build/demo/ROZERERO.FDB
  rodape='Senhas preferenciais: gestantes, lactantes, idosos a partir de 60 anos e pessoas com deficiência. '
  rodape+='Tenha em mãos seus documentos originais. Escrituras e procurações: confira seus dados antes de assinar.'
  printf '[MONITOR]\r\nMENSAGEM_RODAPE=%s\r\nVELOCIDADE_MSG_RODAPE=20\r\nINC_VELOCIDADE_MSG_RODAPE=2\r\n' \
    "${rodape:0:200}" > build/bin/ROZERERO.ini
  if [ $# -eq 0 ]; then
    set -- 1920x1080 docs/painel_1920x1080.png 1366x768 docs/painel_1366x768.png \
      3840x2160 docs/painel_3840x2160.png 1080x1920 docs/painel_1080x1920.png
  fi
  while [ $# -ge 2 ]; do
    # The rest runs again on a private X screen of that size (sob_xvfb.sh).
    TAVOR_CAPTURA_NA_TELA=1 TAVOR_XVFB_TELA="$1" ./scripts/sob_xvfb.sh ./scripts/captura_tela.sh "$1" \
      "$(realpath -m "$2")"
    shift 2
  done
  exit 0
fi
destino=$2

exibicao="" mesa="" temporaria=""
encerra() {
  [ -z "$mesa" ] || kill "$mesa" 2>/dev/null || true
  if [ -n "$exibicao" ] && kill "$exibicao" 2>/dev/null; then
    for _ in $(seq 50); do kill -0 "$exibicao" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$exibicao" 2>/dev/null || true
  fi
  [ -z "$temporaria" ] || rm -rf "$temporaria"
}
trap encerra EXIT

# A temporary folder of its own: a display already open for this user (where
# the single-instance socket lives) does not keep this one from starting.
temporaria=$(mktemp -d)
TMPDIR=$temporaria XDG_RUNTIME_DIR=$temporaria ./build/bin/tavor_monitor_senha >/dev/null 2>&1 &
exibicao=$!
./scripts/mesa_simulada.sh 2 >/dev/null &
mesa=$!
sleep 24
if ! kill -0 "$exibicao" 2>/dev/null; then
  echo "The display did not stay up." >&2
  exit 1
fi
mkdir -p "$(dirname "$destino")"
./build/ferramentas/captura_tela "$destino"
echo "Written: $destino"

#!/usr/bin/env bash
# The README's picture of the display: the demo office on a virtual X screen
# (Xvfb, 1280 x 720, no window manager, as on a kiosk), the simulated desk
# calling a ticket every two seconds, and a picture of the whole screen after
# a few calls. Usage: captura_tela.sh [FILE.png]   (default docs/painel.png)
set -euo pipefail
cd "$(dirname "$0")/.."
destino=$(realpath -m "${1:-docs/painel.png}")

if [ -z "${TAVOR_CAPTURA_NA_TELA:-}" ]; then
  ./scripts/instalar_dependencias.sh xvfb
  ./scripts/compilar.sh
  ./scripts/preparar_demo.sh
fi

# The rest runs again on a private X screen (sob_xvfb.sh, 1280 x 720 x 24).
[ -n "${TAVOR_CAPTURA_NA_TELA:-}" ] || TAVOR_CAPTURA_NA_TELA=1 exec ./scripts/sob_xvfb.sh ./scripts/captura_tela.sh "$destino"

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
TMPDIR=$temporaria ./build/bin/tavor_monitor_senha >/dev/null 2>&1 &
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

#!/usr/bin/env bash
# The README's picture of the display: the demo office on a virtual X screen
# (Xvfb, 1280 x 720, no window manager, as on a kiosk), the simulated desk
# calling a ticket every two seconds, and a picture of the whole screen after
# a few calls. Usage: captura_tela.sh [FILE.png]   (default docs/painel.png)
set -euo pipefail
cd "$(dirname "$0")/.."
destino=$(realpath -m "${1:-docs/painel.png}")

./scripts/instalar_dependencias.sh xvfb
./scripts/compilar.sh
./scripts/preparar_demo.sh

xvfb="" exibicao="" mesa="" temporaria=""
encerra() {
  [ -z "$mesa" ] || kill "$mesa" 2>/dev/null || true
  if [ -n "$exibicao" ] && kill "$exibicao" 2>/dev/null; then
    for _ in $(seq 50); do kill -0 "$exibicao" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$exibicao" 2>/dev/null || true
  fi
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  [ -z "$temporaria" ] || rm -rf "$temporaria"
}
trap encerra EXIT

# Xvfb picks a free display and writes its number on the descriptor given.
numero=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$numero" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [ -s "$numero" ] && break; sleep 0.1; done
tela=":$(head -n1 "$numero")"
rm -f "$numero"
[ "$tela" != ":" ] || { echo "Xvfb did not start." >&2; exit 1; }

# A temporary folder of its own: a display already open for this user (where
# the single-instance socket lives) does not keep this one from starting.
temporaria=$(mktemp -d)
DISPLAY=$tela TMPDIR=$temporaria ./build/bin/tavor_monitor_senha >/dev/null 2>&1 &
exibicao=$!
./scripts/mesa_simulada.sh 2 >/dev/null &
mesa=$!
sleep 24
if ! kill -0 "$exibicao" 2>/dev/null; then
  echo "The display did not stay up." >&2
  exit 1
fi
mkdir -p "$(dirname "$destino")"
DISPLAY=$tela ./build/ferramentas/captura_tela "$destino"
echo "Written: $destino"

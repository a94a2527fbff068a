#!/usr/bin/env bash
# Runs a program on a private X screen: Xvfb on a free display, started and
# ended by its process id. The screen's size is TAVOR_XVFB_TELA (1280x720
# unless told), its depth TAVOR_XVFB_PROFUNDIDADE (24 unless told).
# Usage: sob_xvfb.sh PROGRAM [ARGUMENTS...]
set -euo pipefail
numero=$(mktemp)
xvfb=""
encerra() {
  [ -z "$xvfb" ] || { kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; }
  rm -f "$numero"
}
trap encerra EXIT
# Xvfb picks a free display and writes its number on the descriptor given.
Xvfb -displayfd 3 -screen 0 "${TAVOR_XVFB_TELA:-1280x720}x${TAVOR_XVFB_PROFUNDIDADE:-24}" -nolisten tcp 3>"$numero" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$numero" ] && break; sleep 0.1; done
[ -s "$numero" ] || { echo "Xvfb did not start." >&2; exit 1; }
DISPLAY=":$(head -n1 "$numero")"
export DISPLAY QT_QPA_PLATFORM=xcb
"$@"

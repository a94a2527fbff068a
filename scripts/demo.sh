#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo office database and
# starts the display on it (embedded engine, no server needed), with a
# simulated desk calling a ticket every few seconds (--sem-mesa: without it).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/instalar_dependencias.sh
./scripts/compilar.sh

./scripts/preparar_demo.sh

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No graphical session (DISPLAY is not set): start the display from a desktop session." >&2
  exit 1
fi
if [ "${1:-}" != "--sem-mesa" ]; then
  ./scripts/mesa_simulada.sh 6 &
  mesa=$!
  trap 'kill "$mesa" 2>/dev/null' EXIT
fi
./build/bin/tavor_monitor_senha

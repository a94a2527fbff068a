#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo office database and
# starts the display on it (embedded engine, no server needed), with a
# simulated desk calling a ticket every few seconds (--sem-mesa: without it).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/instalar_dependencias.sh
./scripts/compilar.sh

banco="$PWD/build/demo/ROZERERO.FDB"
# Recreated on every run so that its tickets are today's.
./scripts/criar_banco.sh "$banco" --demo
printf '[CLIENTE]\r\nSERVIDOR=\r\nBANCO=%s\r\n' "$banco" > build/bin/TAVOR_CLIENTE.INI
# The screen's own settings: kept when they exist, a footer message otherwise.
if [ ! -f build/bin/ROZERERO.ini ]; then
  printf '[MONITOR]\r\nMENSAGEM_RODAPE=%s\r\nVELOCIDADE_MSG_RODAPE=20\r\nINC_VELOCIDADE_MSG_RODAPE=2\r\n' \
    'Bem-vindos! Retire sua senha na recepção e aguarde a chamada no painel.' > build/bin/ROZERERO.ini
fi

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

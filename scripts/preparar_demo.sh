#!/usr/bin/env bash
# The demo office beside the built program: the database build/demo/ROZERERO.FDB
# (made again, so that its tickets are today's), the connection file
# build/bin/TAVOR_CLIENTE.INI and, when missing, the screen's own settings
# build/bin/ROZERERO.ini with a footer message.
set -euo pipefail
cd "$(dirname "$0")/.."

banco="$PWD/build/demo/ROZERERO.FDB"
rm -f "$banco"
./scripts/criar_banco.sh "$banco" --demo
printf '[CLIENTE]\r\nSERVIDOR=\r\nBANCO=%s\r\n' "$banco" > build/bin/TAVOR_CLIENTE.INI
if [ ! -f build/bin/ROZERERO.ini ]; then
  printf '[MONITOR]\r\nMENSAGEM_RODAPE=%s\r\nVELOCIDADE_MSG_RODAPE=20\r\nINC_VELOCIDADE_MSG_RODAPE=2\r\n' \
    'Bem-vindos! Retire sua senha na recepção e aguarde a chamada no painel.' > build/bin/ROZERERO.ini
fi

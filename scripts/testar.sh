#!/usr/bin/env bash
# Installs what is missing, builds, starts the Firebird server on 127.0.0.1,
# runs every test and stops the server again. Non-zero on any failure.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
cd "$raiz"
./scripts/instalar_dependencias.sh
./scripts/compilar.sh

export TAVOR_TESTE_SENHA_SERVIDOR=tavor-teste
./scripts/servidor_firebird.sh iniciar "$TAVOR_TESTE_SENHA_SERVIDOR"
trap '"$raiz/scripts/servidor_firebird.sh" parar' EXIT

cd build
ctest --output-on-failure -j2

#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, starts a private
# Firebird server (servidor_firebird.sh) for the tests that need one, runs
# every test case with CTest, then stops and removes that server. The
# machine's own Firebird service is neither used nor touched. Non-zero on any
# failure. Arguments are passed on to ctest (e.g. -L servidor).
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
cd "$raiz"
./scripts/instalar_dependencias.sh
./scripts/compilar.sh -DTAVOR_WERROR=ON

servidor=$(mktemp -d "${TMPDIR:-/tmp}/tavor-firebird.XXXXXX")
trap '"$raiz/scripts/servidor_firebird.sh" remover "$servidor"' EXIT
trap 'exit 130' INT TERM
./scripts/servidor_firebird.sh iniciar "$servidor"
set -a
# shellcheck source=/dev/null
. "$servidor/ambiente"
set +a

cd build
# The Firebird client library in each test process logs to
# build/tests/log-firebird, not to the machine's Firebird log.
mkdir -p tests/log-firebird
../scripts/log_firebird_proprio.sh tests/log-firebird ctest --output-on-failure -j2 "$@"

#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, starts a private
# Firebird server (servidor_firebird.sh) for the tests that need one, runs
# every test case with CTest, then stops and removes that server. The
# machine's own Firebird service is neither used nor touched. Non-zero on any
# failure. Arguments are passed on to ctest (e.g. -L servidor).
#
# testar.sh --sanitizadores [ctest arguments]: the same suite built into
# build-san/ with AddressSanitizer and UndefinedBehaviorSanitizer, every
# process halting at its first report; the reports of every process (the
# programs the tests start included) are written to build-san/relatos/ and
# printed at the end, and any report fails the run. Cases labelled
# sem_sanitizadores are left out (tests/CMakeLists.txt says why).
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
cd "$raiz"
sanitizadores=false
if [ "${1:-}" = "--sanitizadores" ]; then
  sanitizadores=true
  shift
fi
./scripts/instalar_dependencias.sh
if $sanitizadores; then
  pasta=build-san
  # Warnings are the plain build's business; no tests' benchmarks here. The
  # fortified functions of the hardening flags would hide calls from
  # AddressSanitizer's own checks, so this build leaves them out.
  cmake -S . -B "$pasta" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVOR_SANITIZADORES=ON -DTAVOR_BUILD_BENCH=OFF \
    -DTAVOR_ENDURECIMENTO=OFF
  cmake --build "$pasta" -j2
else
  pasta=build
  ./scripts/compilar.sh -DTAVOR_WERROR=ON
fi

servidor=$(mktemp -d "${TMPDIR:-/tmp}/tavor-firebird.XXXXXX")
trap '"$raiz/scripts/servidor_firebird.sh" remover "$servidor"' EXIT
trap 'exit 130' INT TERM
./scripts/servidor_firebird.sh iniciar "$servidor"
set -a
# shellcheck source=/dev/null
. "$servidor/ambiente"
set +a

cd "$pasta"
# The Firebird client library in each test process logs to
# <build>/tests/log-firebird, not to the machine's Firebird log.
mkdir -p tests/log-firebird
if ! $sanitizadores; then
  ../scripts/log_firebird_proprio.sh tests/log-firebird ctest --output-on-failure -j2 "$@"
  exit
fi

relatos=$PWD/relatos
rm -rf "$relatos"
mkdir -p "$relatos"
# halt_on_error and abort_on_error: the first report ends its process, as a
# crash the test sees. Leaks are not looked for: the programs end by _Exit
# with threads and Firebird's engine left as they are, on purpose
# (docs/ARQUITETURA.md, Threads).
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=0:log_path=$relatos/asan:log_exe_name=1"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"
# UndefinedBehaviorSanitizer's own file (cmake/RelatosSanitizadores.cpp).
export TAVOR_RELATOS_SANITIZADORES=$relatos
estado=0
../scripts/log_firebird_proprio.sh tests/log-firebird ctest --output-on-failure -j2 -LE sem_sanitizadores "$@" \
  || estado=$?
if [ -n "$(ls -A "$relatos")" ]; then
  for relato in "$relatos"/*; do
    printf '\n===== %s\n' "$relato"
    cat "$relato"
  done
  echo "Sanitizer reports: $(find "$relatos" -type f | wc -l) (in $relatos)." >&2
  exit 1
fi
exit "$estado"

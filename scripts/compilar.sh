#!/usr/bin/env bash
# Configures and builds everything into build/ (programs in build/bin).
# Arguments are passed on to CMake (e.g. -DTAVOR_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build build -j2

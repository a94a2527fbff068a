#!/usr/bin/env bash
# Installs the Debian packages the project builds, runs and tests with, and
# the further packages named on the command line.
set -euo pipefail
pacotes=(
  cmake g++ pkg-config procps python3 dpkg-dev lintian shellcheck
  qt6-base-dev qt6-base-private-dev qt6-multimedia-dev libqt6svg6 qt6-wayland
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils firebird3.0-server
  libzip-dev libcurl4-openssl-dev libsodium-dev python3-aiosmtpd openssl
  libespeak-ng-dev espeak-ng-data libxcb1-dev libwayland-dev libwayland-bin wayland-protocols
  googletest libgtest-dev libbenchmark-dev xvfb weston cage xwayland libfaketime
  fonts-liberation fonts-dejavu-core fonts-crosextra-caladea
  "$@"
)
faltando=()
for p in "${pacotes[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || faltando+=("$p")
done
if [ ${#faltando[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${faltando[*]}"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${faltando[@]}"
fi

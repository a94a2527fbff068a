#!/usr/bin/env bash
# Runs a command whose Firebird library logs to PASTA instead of the
# installation's log folder. The folder is fixed in the library and only root
# can write there: as root the command gets a mount namespace of its own in
# which /var/log/firebird is PASTA, so the machine's log stays as it was;
# anyone else runs it as it is.
# Usage: log_firebird_proprio.sh PASTA COMMAND [ARGUMENTS...]
set -euo pipefail
pasta=$(realpath "$1")
shift
if [ "$(id -u)" -eq 0 ] && [ -d /var/log/firebird ] && command -v mount > /dev/null \
  && unshare --mount --propagation private true 2>/dev/null; then
  # Each program execs the next: the caller's process id ends as COMMAND's.
  # The inner shell expands its own "$0" and "$@".
  # shellcheck disable=SC2016
  exec unshare --mount --propagation private \
    sh -c 'mount --bind "$0" /var/log/firebird || echo "Firebird log not redirected." >&2; exec "$@"' "$pasta" "$@"
fi
exec "$@"

#!/usr/bin/env bash
# Starts or stops the Firebird server on 127.0.0.1 for the tests:
#   servidor_firebird.sh iniciar SENHA   (SYSDBA gets that password)
#   servidor_firebird.sh parar
set -euo pipefail
acao=${1:?iniciar or parar}
run=/run/firebird3.0
pidfile=$run/firebird.pid
seguranca=/var/lib/firebird/3.0/system/security3.fdb

escutando() { (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; }

parar() {
  if [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null; then
    kill "$(cat "$pidfile")" || true
  fi
  pkill -x fbguard 2>/dev/null || true
  pkill -x firebird 2>/dev/null || true
  for _ in $(seq 50); do escutando || return 0; sleep 0.2; done
  echo "The Firebird server did not stop." >&2
  return 1
}

case "$acao" in
  iniciar)
    senha=${2:?password}
    parar
    mkdir -p "$run" /tmp/firebird
    chown firebird:firebird "$run"
    # Lock files left by embedded use as root must stay usable by the server.
    chown -R firebird:firebird /tmp/firebird
    chmod 0770 /tmp/firebird
    runuser -u firebird -- env -u FIREBIRD isql-fb -q -user SYSDBA "$seguranca" <<SQL
CREATE OR ALTER USER SYSDBA PASSWORD '$senha' USING PLUGIN Srp;
COMMIT;
SQL
    runuser -u firebird -- env -u FIREBIRD /usr/sbin/fbguard -daemon -forever -pidfile "$pidfile"
    for _ in $(seq 100); do escutando && exit 0; sleep 0.2; done
    echo "The Firebird server did not start." >&2
    exit 1
    ;;
  parar)
    parar
    ;;
  *)
    echo "usage: $0 iniciar SENHA | parar" >&2
    exit 2
    ;;
esac

#!/usr/bin/env bash
# Makes the office database, or brings one up to date.
#
#   criar_banco.sh FILE [--demo]
#     a database file made anew with the embedded engine (an existing file is
#     replaced): the schema, and the demo office with --demo
#   criar_banco.sh HOST[/PORT]:PATH [--demo]
#     on the office's Firebird server: made with the schema (and the demo
#     office with --demo) when PATH is not there; otherwise given what the
#     displays need that it lacks (db/eventos.sql, db/paineis.sql), and
#     nothing else is changed. Safe to run again.
#     The user is ISC_USER (default SYSDBA); the password ISC_PASSWORD, asked
#     for when it is not set (never on the command line, where ps shows it).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 1 ] || [ $# -gt 2 ] || { [ $# -eq 2 ] && [ "$2" != "--demo" ]; }; then
  echo "usage: $0 FILE|HOST[/PORT]:PATH [--demo]" >&2
  exit 2
fi
demo=${2:-}

# isql-fb: stops at the first failed statement with a non-zero status.
isql() { isql-fb -q -ch UTF8 -bail "$@"; }

arquivo() {
  local banco
  banco=$(realpath -m "$1")
  # The build's own Firebird root (SuperClassic: several processes share a file).
  export FIREBIRD=${FIREBIRD:-$here/build/bin/firebird}
  [ -f "$FIREBIRD/firebird.conf" ] || { echo "No Firebird root at $FIREBIRD: build first." >&2; exit 1; }
  mkdir -p "$(dirname "$banco")"
  rm -f "$banco"
  echo "CREATE DATABASE '${banco//\'/\'\'}' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET ISO8859_1;" | isql
  isql -user SYSDBA -i "$here/db/schema.sql" "$banco"
  if [ "$demo" = "--demo" ]; then
    isql -user SYSDBA -i "$here/db/demo.sql" "$banco"
  fi
}

servidor() {
  local banco=$1 saida tabelas
  export ISC_USER=${ISC_USER:-SYSDBA}
  if [ -z "${ISC_PASSWORD:-}" ]; then
    [ -t 0 ] || { echo "Set ISC_PASSWORD to $ISC_USER's password on the server." >&2; exit 1; }
    read -rsp "$ISC_USER's password on ${banco%%:*}: " ISC_PASSWORD
    echo >&2
  fi
  export ISC_PASSWORD
  # Is it there, and does it hold the office's tables?
  if saida=$(echo "SELECT COUNT(*) FROM RDB\$RELATIONS WHERE RDB\$RELATION_NAME = 'ATEND_SENHA';" \
               | isql "$banco" 2>&1); then
    tabelas=$(tr -dc '0-9' <<< "$saida")
  elif grep -q 'I/O error during "open" operation' <<< "$saida"; then
    echo "CREATE DATABASE '${banco//\'/\'\'}' PAGE_SIZE 8192 DEFAULT CHARACTER SET ISO8859_1;" | isql
    tabelas=new
  else
    echo "$banco: $saida" >&2
    exit 1
  fi
  case "$tabelas" in
  new | 0)
    isql -i "$here/db/schema.sql" "$banco"
    if [ "$demo" = "--demo" ]; then
      isql -i "$here/db/demo.sql" "$banco"
    fi
    if [ "$tabelas" = new ]; then echo "Created $banco."; else echo "Gave $banco the office's tables."; fi
    ;;
  *)
    # The schema's tables are there: only what a newer display adds.
    isql -i "$here/db/eventos.sql" "$banco"
    isql -i "$here/db/paineis.sql" "$banco"
    [ "$demo" != "--demo" ] || echo "The database was there already: no demo office added." >&2
    echo "$banco is up to date."
    ;;
  esac
}

# HOST:PATH or HOST/PORT:PATH names a server; anything else is a file here.
if [[ $1 =~ ^[^/:]+(/[^/:]+)?:.+ ]]; then
  servidor "$1"
else
  arquivo "$1"
fi

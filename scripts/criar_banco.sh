#!/usr/bin/env bash
# Creates an office database file with the embedded engine: the schema, and
# the demo office with --demo. Usage: criar_banco.sh FILE [--demo]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
banco=$(realpath -m "$1")
demo=${2:-}
# The build's own Firebird root (SuperClassic: several processes share a file).
export FIREBIRD=${FIREBIRD:-$here/build/bin/firebird}
[ -f "$FIREBIRD/firebird.conf" ] || { echo "No Firebird root at $FIREBIRD: build first." >&2; exit 1; }
mkdir -p "$(dirname "$banco")"
rm -f "$banco"
echo "CREATE DATABASE '$banco' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET ISO8859_1;" \
  | isql-fb -q -ch UTF8
isql-fb -q -ch UTF8 -user SYSDBA -bail -i "$here/db/schema.sql" "$banco"
if [ "$demo" = "--demo" ]; then
  isql-fb -q -ch UTF8 -user SYSDBA -bail -i "$here/db/demo.sql" "$banco"
fi

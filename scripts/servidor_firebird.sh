#!/usr/bin/env bash
# A private Firebird server for the tests, apart from the machine's own
# service: its own root, firebird.conf, security database, lock folder and a
# free port on 127.0.0.1, run as the current user and stopped by its process id.
#
#   servidor_firebird.sh iniciar [PASTA]  the first time PASTA (absent or empty)
#                                         is filled and the server started on a
#                                         free port; later, started again on the
#                                         same port with the same password
#   servidor_firebird.sh parar [PASTA]    stops it
#   servidor_firebird.sh remover [PASTA]  stops it and deletes PASTA
#
# PASTA defaults to $TAVOR_TESTE_PASTA_SERVIDOR. PASTA/ambiente holds what the
# tests read, as shell assignments:
#   TAVOR_TESTE_SERVIDOR        127.0.0.1/PORT (a location is SERVIDOR:path)
#   TAVOR_TESTE_SENHA_SERVIDOR  SYSDBA's password, made for this server
#   TAVOR_TESTE_PASTA_SERVIDOR  PASTA; databases may be made in PASTA/bancos
set -euo pipefail
acao=${1:-}
pasta=${2:-${TAVOR_TESTE_PASTA_SERVIDOR:-}}
if [ -z "$acao" ] || [ -z "$pasta" ]; then
  echo "usage: $0 iniciar|parar|remover PASTA (or TAVOR_TESTE_PASTA_SERVIDOR)" >&2
  exit 2
fi
pasta=$(realpath -m "$pasta")
scripts=$(cd "$(dirname "$0")" && pwd)
instalado=${TAVOR_FIREBIRD_INSTALADO:-/usr/lib/x86_64-linux-gnu/firebird/3.0}
servidor=/usr/sbin/firebird
raiz=$pasta/raiz
marca=$pasta/.servidor_firebird_de_teste
pidfile=$pasta/firebird.pid

# The server's environment: our root, lock and temporary folders.
firebird_env=(env FIREBIRD="$raiz" FIREBIRD_LOCK="$pasta/travas" FIREBIRD_TMP="$pasta/tmp")

responde() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# Ports someone listens on (IPv4 and IPv6), in decimal.
portas_ocupadas() {
  local tabela endereco estado
  for tabela in /proc/net/tcp /proc/net/tcp6; do
    [ -r "$tabela" ] || continue
    while read -r _ endereco _ estado _; do
      if [ "$estado" = "0A" ]; then echo "$((16#${endereco##*:}))"; fi
    done < <(tail -n +2 "$tabela")
  done
}

porta_livre() {
  local ocupadas porta
  ocupadas=$(portas_ocupadas)
  for _ in $(seq 100); do
    porta=$((20000 + RANDOM % 30000))
    grep -qx "$porta" <<< "$ocupadas" || { echo "$porta"; return 0; }
  done
  echo "No free port found." >&2
  return 1
}

# The pid in the pid file, when it is still our server (not a reused id).
pid_do_servidor() {
  local pid
  [ -f "$pidfile" ] || return 1
  pid=$(cat "$pidfile")
  [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$servidor" ] || return 1
  tr '\0' '\n' < "/proc/$pid/environ" 2>/dev/null | grep -qxF "FIREBIRD=$raiz" || return 1
  echo "$pid"
}

criar() {
  [ ! -e "$pasta" ] || [ -z "$(ls -A "$pasta")" ] || {
    echo "$pasta is not empty and holds no test server." >&2
    exit 1
  }
  if [ ! -x "$servidor" ] || [ ! -d "$instalado/plugins" ]; then
    echo "No Firebird 3 server installed ($servidor, $instalado)." >&2
    exit 1
  fi
  mkdir -p "$pasta"
  chmod 0700 "$pasta"
  touch "$marca"
  mkdir "$raiz" "$pasta/travas" "$pasta/tmp" "$pasta/bancos" "$pasta/seguranca" "$pasta/log"
  # The installed root, linked, but for our configuration and a real copy of
  # intl/ (the character-set module is not found through a link).
  for item in "$instalado"/*; do
    case "$(basename "$item")" in
      firebird.conf | databases.conf | intl) ;;
      *) ln -s "$item" "$raiz/" ;;
    esac
  done
  cp -rL "$instalado/intl" "$raiz/intl"
  local porta senha
  porta=$(porta_livre)
  senha=$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
  cat > "$raiz/firebird.conf" <<CONF
# Written by servidor_firebird.sh: a server for the tests only.
ServerMode = Super
RemoteBindAddress = 127.0.0.1
RemoteServicePort = $porta
SecurityDatabase = $pasta/seguranca/security3.fdb
DatabaseAccess = Restrict $pasta/bancos
ExternalFileAccess = None
UdfAccess = None
# Its own engine only: never a turn to the machine's server on localhost:3050.
Providers = Engine12
# A display whose event channel cannot reach the server (a test closes it)
# leaves the server waiting this long for it; a test that stops the server
# next must not find it still waiting.
ConnectionTimeout = 10
CONF
  cat > "$raiz/databases.conf" <<CONF
security.db = $pasta/seguranca/security3.fdb
{
  RemoteAccess = false
}
CONF
  # A security database of its own, with SYSDBA's password set embedded.
  echo "CREATE DATABASE '$pasta/seguranca/security3.fdb' USER 'SYSDBA';" \
    | "${firebird_env[@]}" isql-fb -q -bail
  printf "CREATE USER SYSDBA PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\n" "$senha" \
    | "${firebird_env[@]}" isql-fb -q -bail -user SYSDBA "$pasta/seguranca/security3.fdb"
  (
    umask 077
    printf 'TAVOR_TESTE_SERVIDOR=127.0.0.1/%s\nTAVOR_TESTE_SENHA_SERVIDOR=%s\nTAVOR_TESTE_PASTA_SERVIDOR=%s\n' \
      "$porta" "$senha" "$pasta" > "$pasta/ambiente"
  )
}

iniciar() {
  [ -f "$marca" ] || criar
  if pid_do_servidor > /dev/null; then
    echo "The test server in $pasta already runs." >&2
    return 0
  fi
  local porta pid
  porta=$(sed -n 's|^TAVOR_TESTE_SERVIDOR=127.0.0.1/||p' "$pasta/ambiente")
  if responde "$porta"; then
    echo "Port $porta is taken: the test server cannot start." >&2
    return 1
  fi
  cd "$pasta"
  # Each program execs the next, so $! ends as the server's own pid.
  "${firebird_env[@]}" setsid "$scripts/log_firebird_proprio.sh" "$pasta/log" "$servidor" \
    < /dev/null >> "$pasta/log/saida.txt" 2>&1 &
  pid=$!
  echo "$pid" > "$pidfile"
  for _ in $(seq 150); do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "The test server ended at start; see $pasta/log." >&2
      return 1
    fi
    pid_do_servidor > /dev/null && responde "$porta" && return 0
    sleep 0.2
  done
  echo "The test server did not answer on port $porta." >&2
  parar
  return 1
}

parar() {
  local pid
  pid=$(pid_do_servidor) || { rm -f "$pidfile"; return 0; }
  kill -TERM "$pid"
  for _ in $(seq 150); do
    kill -0 "$pid" 2>/dev/null || { rm -f "$pidfile"; return 0; }
    sleep 0.2
  done
  echo "The test server (pid $pid) did not stop in 30 s; killing it. Its log ends with:" >&2
  tail -n 12 "$pasta/log/firebird3.0.log" >&2 || true
  kill -KILL "$pid" 2>/dev/null || true
  rm -f "$pidfile"
}

case "$acao" in
  iniciar) iniciar ;;
  parar) if [ -f "$marca" ]; then parar; fi ;;
  remover)
    [ -e "$pasta" ] || exit 0
    [ -f "$marca" ] || { echo "$pasta holds no test server: left alone." >&2; exit 1; }
    parar
    rm -rf "$pasta"
    ;;
  *)
    echo "usage: $0 iniciar|parar|remover PASTA" >&2
    exit 2
    ;;
esac

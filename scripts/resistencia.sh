#!/usr/bin/env bash
# Soak run: the display of the build (offscreen) on a private Firebird server
# (servidor_firebird.sh), one desk calling a ticket every second, and every
# CICLO seconds a cut of CORTE seconds, by turns a stopped server (the
# connections reset) and a silent network (the display reaches the server
# through a TCP relay, tests/exibicao/proxy_tcp.py, whose open connections
# then pass no byte while new ones get through). The desk finishes a
# ticket once the display's log shows it ("Chamada exibida: ..."), so every
# call must reach the screen. At the end it reports the calls made, the calls
# seen on screen and any missed, the longest wait from a call to its show,
# the display's restarts, its resident memory and open descriptors at the
# start and at the end, and the CPU the display (all its copies) and the
# server spent. The database has the call event's trigger (db/schema.sql), so
# the display listens for it over the server as offices run it. Exit status
# 0 when no call was missed and a display runs at the end.
#
# Usage: resistencia.sh [--duracao S] [--ciclo S] [--corte S] [--pasta DIR]
#   --duracao  length of the run in seconds (3600)
#   --ciclo    seconds from one cut to the next (120)
#   --corte    seconds a cut lasts (20)
#   --pasta    folder for the server, the database, the programs and their
#              logs, kept at the end (default: a temporary folder, removed)
# Build first (scripts/compilar.sh); the display runs from build/bin.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
bin=$raiz/build/bin
duracao=3600 ciclo=120 corte=20 pasta="" manter=0
while [ $# -gt 0 ]; do
  case "$1" in
    --duracao) duracao=$2; shift 2 ;;
    --ciclo) ciclo=$2; shift 2 ;;
    --corte) corte=$2; shift 2 ;;
    --pasta) pasta=$2; manter=1; shift 2 ;;
    -h | --help) sed -n '2,23p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "resistencia.sh: unknown option $1 (--help lists them)" >&2; exit 2 ;;
  esac
done
for n in "$duracao" "$ciclo" "$corte"; do
  if ! [[ "$n" =~ ^[1-9][0-9]*$ ]]; then echo "resistencia.sh: durations are positive seconds" >&2; exit 2; fi
done
[ "$corte" -lt "$ciclo" ] || { echo "resistencia.sh: --corte must be shorter than --ciclo" >&2; exit 2; }
for programa in tavor_monitor_senha tavor_mesa; do
  [ -x "$bin/$programa" ] || { echo "resistencia.sh: no $bin/$programa: build first" >&2; exit 1; }
done
if [ -z "$pasta" ]; then pasta=$(mktemp -d "${TMPDIR:-/tmp}/tavor-resistencia.XXXXXX"); fi
mkdir -p "$pasta"
pasta=$(realpath "$pasta")
servidor=$pasta/servidor
exibicao=$pasta/exibicao
mesa=$pasta/mesa
privada=$pasta/privada # the display's temporary and runtime folder
executavel=$exibicao/tavor_monitor_senha
pid_cortes="" pid_relay=""

# The display's processes: the first copy and the ones it restarted.
processos_exibicao() {
  local p
  for p in /proc/[0-9]*; do
    if [[ $p/exe -ef $executavel ]]; then echo "${p#/proc/}"; fi
  done
  return 0
}

encerra() {
  local fim p
  if [ -n "$pid_cortes" ]; then
    kill "$pid_cortes" 2>/dev/null || true
    wait "$pid_cortes" 2>/dev/null || true
  fi
  # A copy the restart script starts in the next seconds is ended too.
  fim=$((SECONDS + 15))
  while [ $SECONDS -lt $fim ]; do
    for p in $(processos_exibicao); do kill -KILL "$p" 2>/dev/null || true; done
    sleep 1
  done
  if [ -n "$pid_relay" ]; then kill "$pid_relay" 2>/dev/null || true; wait "$pid_relay" 2>/dev/null || true; fi
  "$raiz/scripts/servidor_firebird.sh" parar "$servidor" || true
  if [ "$manter" = 0 ]; then
    "$raiz/scripts/servidor_firebird.sh" remover "$servidor" || true
    rm -rf "$pasta"
  fi
}
trap encerra EXIT
trap 'exit 130' INT TERM

# The server, the office database of the demo, one second per ticket on
# screen and nothing called yet.
"$raiz/scripts/servidor_firebird.sh" iniciar "$servidor"
# shellcheck source=/dev/null
. "$servidor/ambiente"
banco=$servidor/bancos/resistencia.fdb
mkdir -p "$pasta/travas-criacao"
FIREBIRD_LOCK=$pasta/travas-criacao "$raiz/scripts/criar_banco.sh" "$banco" --demo
isql-fb -q -user SYSDBA -password "$TAVOR_TESTE_SENHA_SERVIDOR" "$TAVOR_TESTE_SERVIDOR:$banco" <<'SQL'
UPDATE PARAMETRO_ROZERERO SET TEMPOSENHA = 1;
UPDATE ATEND_SENHA SET STATUS = 'F' WHERE STATUS = 'A';
COMMIT;
SQL

# The display's way to the server: a relay on a free port of its own. The
# desk reaches the server directly, as a desk on another machine would.
porta_relay=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 "$raiz/tests/exibicao/proxy_tcp.py" "$porta_relay" 127.0.0.1 "${TAVOR_TESTE_SERVIDOR#*/}" > "$pasta/relay.txt" 2>&1 &
pid_relay=$!
for _ in $(seq 50); do grep -q ready "$pasta/relay.txt" && break; sleep 0.1; done
grep -q ready "$pasta/relay.txt" || { echo "resistencia.sh: the relay did not start" >&2; exit 1; }

# Each program in a folder of its own with its connection file; the log on.
instala() { # FOLDER PROGRAM SERVER
  mkdir -p "$1"
  cp "$bin/$2" "$1/"
  ln -sfn "$bin/firebird" "$1/firebird"
  [ -f "$bin/senha.wav" ] && cp "$bin/senha.wav" "$1/"
  (
    umask 077
    printf '[CLIENTE]\r\nSERVIDOR=%s\r\nBANCO=%s\r\nSENHA=%s\r\n[GERAL]\r\nLOG_ATIVO=S\r\nDATA_LOG_ATIVO=%s\r\n' \
      "$3" "$banco" "$TAVOR_TESTE_SENHA_SERVIDOR" "$(date +%d/%m/%Y)" > "$1/TAVOR_CLIENTE.INI"
  )
}
instala "$exibicao" tavor_monitor_senha "127.0.0.1/$porta_relay"
instala "$mesa" tavor_mesa "$TAVOR_TESTE_SERVIDOR"
mkdir -p "$privada"
chmod 0700 "$privada"

# The display's single-instance socket and restart script in a private
# folder: another display on this machine neither stops nor meets this one.
(
  cd "$exibicao"
  env -u FIREBIRD QT_QPA_PLATFORM=offscreen TMPDIR="$privada" XDG_RUNTIME_DIR="$privada" \
    setsid ./tavor_monitor_senha < /dev/null >> "$exibicao/saida.txt" 2>&1 &
)

# The cuts, every CICLO seconds for CORTE seconds: by turns the server
# stopped and the display's open connections silenced (new ones pass).
# Ended by TERM: a wait ends at once, while a stop or start of the server
# runs to its end first (bash holds the trap until then), so that no second
# server is started beside one this loop is still starting; the relay is
# released on the way out.
cortes() {
  local espera="" silencio=0
  trap '[ -n "$espera" ] && kill "$espera" 2>/dev/null; kill -USR2 "$pid_relay" 2>/dev/null; exit 0' TERM
  while true; do
    sleep $((ciclo - corte)) & espera=$!; wait "$espera"; espera=""
    if [ "$silencio" = 1 ]; then
      echo "$(date +%T) network silent" >> "$pasta/cortes.txt"
      kill -USR1 "$pid_relay"
      sleep "$corte" & espera=$!; wait "$espera"; espera=""
      kill -USR2 "$pid_relay"
      echo "$(date +%T) network back" >> "$pasta/cortes.txt"
    else
      echo "$(date +%T) server stopped" >> "$pasta/cortes.txt"
      "$raiz/scripts/servidor_firebird.sh" parar "$servidor" > /dev/null 2>&1 || true
      sleep "$corte" & espera=$!; wait "$espera"; espera=""
      "$raiz/scripts/servidor_firebird.sh" iniciar "$servidor" > /dev/null 2>&1 || true
      echo "$(date +%T) server started" >> "$pasta/cortes.txt"
    fi
    silencio=$((1 - silencio))
  done
}
cortes &
pid_cortes=$!

desk() { (cd "$mesa" && env -u FIREBIRD ./tavor_mesa "$@" 2>> "$mesa/erros.txt"); }
medida() { # "resident kB, open descriptors" of a process
  echo "$(awk '/^VmRSS/ {print $2}' "/proc/$1/status" 2>/dev/null) kB, $(find "/proc/$1/fd" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l) fds"
}

# CPU seconds, from the kernel's clock ticks of each process seen: a process
# that ended keeps the last count read of it.
declare -A ticks_exibicao=() ticks_servidor=()
tique=$(getconf CLK_TCK)
ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null; }
anota_cpu() {
  local p t
  for p in $(processos_exibicao); do
    t=$(ticks "$p") && [ -n "$t" ] && ticks_exibicao[$p]=$t
  done
  p=$(cat "$servidor/firebird.pid" 2>/dev/null) || return 0
  t=$(ticks "$p") && [ -n "$t" ] && ticks_servidor[$p]=$t
  return 0
}
soma() { local total=0 t; for t in "$@"; do total=$((total + t)); done; echo "$total"; }
# "CPU s (percent of a core)" over the seconds given.
cpu() { awk -v t="$1" -v hz="$tique" -v s="$2" 'BEGIN { printf "%.1f CPU s (%.2f %% of a core)", t / hz, (s > 0 ? 100 * t / hz / s : 0) }'; }
relato_cpu() {
  local segundos=$1
  echo "display $(cpu "$(soma "${ticks_exibicao[@]}")" "$segundos"), server $(cpu "$(soma "${ticks_servidor[@]}")" "$segundos")"
}

declare -A chamada_em=() chave_de=() vista_em=() pids=()
feitas=0 falhas=0 maior_espera=0 inicio_medida="" pid_inicio=""
vistas() { # the tickets the display has logged, once each
  cat "$exibicao"/LOG/Log_*.txt 2>/dev/null | tr -d '\r' | sed -n 's/.*Chamada exibida: \([^ ]*\) .*/\1/p' | sort -u
}
# Marks as seen the open calls the display has shown, and finishes them.
confere() {
  local senha
  while read -r senha; do
    if [ -z "${chamada_em[$senha]:-}" ] || [ -n "${vista_em[$senha]:-}" ]; then continue; fi
    vista_em[$senha]=$SECONDS
    ((SECONDS - chamada_em[$senha] > maior_espera)) && maior_espera=$((SECONDS - chamada_em[$senha]))
  done < <(vistas)
  for senha in "${!chave_de[@]}"; do
    [ -n "${vista_em[$senha]:-}" ] && desk finalizar "${chave_de[$senha]}" > /dev/null && unset "chave_de[$senha]"
  done
  return 0
}
anota_processos() {
  local p
  for p in $(processos_exibicao); do pids[$p]=1; done
  return 0
}

echo "Soak run in $pasta: $duracao s, a cut of $corte s every $ciclo s (by turns the server stopped and the network silent)"
inicio_execucao=$SECONDS
fim=$((SECONDS + duracao))
proxima_amostra=$((SECONDS + 60)) proximo_relato=$((SECONDS + 600))
while [ $SECONDS -lt $fim ]; do
  proximo=$((SECONDS + 1))
  anota_processos
  anota_cpu
  if [ -z "$inicio_medida" ] && [ ${#vista_em[@]} -gt 0 ]; then
    pid_inicio=$(processos_exibicao | head -n 1)
    [ -n "$pid_inicio" ] && inicio_medida=$(medida "$pid_inicio")
  fi
  if desk emitir E > /dev/null && saida=$(desk chamar MESA01); then
    senha=$(sed -n 's/^Chamada: \([^ ]*\) .*/\1/p' <<< "$saida")
    [ -n "$senha" ] || { echo "resistencia.sh: unexpected answer of the desk: $saida" >&2; exit 1; }
    chave_de[$senha]=$(sed -n 's/.*(chave \([0-9]*\)).*/\1/p' <<< "$saida")
    chamada_em[$senha]=$SECONDS
    feitas=$((feitas + 1))
  else
    falhas=$((falhas + 1))
  fi
  confere
  if [ $SECONDS -ge "$proxima_amostra" ]; then
    proxima_amostra=$((proxima_amostra + 60))
    for p in $(processos_exibicao); do echo "$(date +%T) pid $p: $(medida "$p")" >> "$pasta/amostras.txt"; done
  fi
  if [ $SECONDS -ge "$proximo_relato" ]; then
    proximo_relato=$((proximo_relato + 600))
    echo "after $((SECONDS - fim + duracao)) s: calls made $feitas, seen ${#vista_em[@]}, still called ${#chave_de[@]}," \
      "display restarts $((${#pids[@]} - 1)), longest wait $maior_espera s; $(tail -n 1 "$pasta/amostras.txt" 2>/dev/null);" \
      "$(relato_cpu $((SECONDS - fim + duracao)))"
  fi
  while [ $SECONDS -lt $proximo ]; do sleep 0.2; done
done

# No more calls: the server back for good, and a minute for the last ones.
kill "$pid_cortes" 2>/dev/null || true
wait "$pid_cortes" 2>/dev/null || true
pid_cortes=""
"$raiz/scripts/servidor_firebird.sh" iniciar "$servidor" > /dev/null 2>&1 || true
limite=$((SECONDS + 90))
while [ ${#chave_de[@]} -gt 0 ] && [ $SECONDS -lt $limite ]; do
  anota_processos
  anota_cpu
  confere
  sleep 1
done
anota_processos
anota_cpu
pid_fim=$(processos_exibicao | head -n 1)
perdidas=()
for senha in "${!chamada_em[@]}"; do [ -n "${vista_em[$senha]:-}" ] || perdidas+=("$senha"); done

echo "calls made: $feitas (desk commands that failed while the server was away: $falhas)"
echo "calls seen on screen: ${#vista_em[@]}; missed: ${#perdidas[@]} ${perdidas[*]:-}"
echo "longest wait from a call to its show: $maior_espera s"
echo "server cuts: $(grep -c stopped "$pasta/cortes.txt" 2>/dev/null || echo 0); silent cuts: $(grep -c silent "$pasta/cortes.txt" 2>/dev/null || echo 0); display restarts: $((${#pids[@]} > 0 ? ${#pids[@]} - 1 : 0))"
echo "display at start (pid ${pid_inicio:-none}): ${inicio_medida:-not measured}"
echo "display at end (pid ${pid_fim:-none}): $([ -n "$pid_fim" ] && medida "$pid_fim" || echo "not running")"
echo "CPU over the run ($((SECONDS - inicio_execucao)) s): $(relato_cpu $((SECONDS - inicio_execucao)))"
[ ${#perdidas[@]} -eq 0 ] && [ -n "$pid_fim" ]

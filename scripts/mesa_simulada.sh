#!/usr/bin/env bash
# A simulated desk for the demo: every few seconds one of the three demo desks
# finishes the ticket it called before, a new ticket is issued and the desk
# calls the next one, so the display shows new calls with the chime.
# Usage: mesa_simulada.sh [SECONDS_BETWEEN_CALLS]
set -uo pipefail
mesa="$(cd "$(dirname "$0")/.." && pwd)/build/bin/tavor_mesa"
intervalo=${1:-6}
terminais=(MESA01 MESA02 GUICHE03)
declare -A tipos=([MESA01]="E P" [MESA02]="F P" [GUICHE03]="F R")
declare -A chamada=()
i=0
while true; do
  t=${terminais[$((i % 3))]}
  i=$((i + 1))
  [ -n "${chamada[$t]:-}" ] && "$mesa" finalizar "${chamada[$t]}" >/dev/null
  read -r -a siglas <<< "${tipos[$t]}"
  sigla=${siglas[$((RANDOM % ${#siglas[@]}))]}
  if [ $((RANDOM % 4)) -eq 0 ]; then "$mesa" emitir "$sigla" --preferencial; else "$mesa" emitir "$sigla"; fi
  saida=$("$mesa" chamar "$t") && echo "$saida"
  chamada[$t]=$(sed -n 's/.*(chave \([0-9]*\)).*/\1/p' <<< "$saida")
  sleep "$intervalo"
done

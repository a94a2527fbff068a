#!/bin/bash
# Makes the office database, or brings one up to date. Installed with the
# package as the command tavor_criar_banco; in the source tree it is
# scripts/criar_banco.sh. Its words are for the technician: Portuguese.
#
#   tavor_criar_banco SERVIDOR[/PORTA]:CAMINHO [--demo]
#     on the office's Firebird server: made with the schema (and the demo
#     office with --demo) when CAMINHO is not there; otherwise given what the
#     displays need that it lacks (db/eventos.sql, db/paineis.sql), and
#     nothing else is changed. Safe to run again.
#     The user is ISC_USER (default SYSDBA); the password ISC_PASSWORD, asked
#     for on the terminal when it is not set (never on a command line, where
#     ps shows it: isql-fb reads both from its environment).
#   tavor_criar_banco ARQUIVO [--demo]
#     the same for a database file opened by the embedded engine, through the
#     program's own Firebird root (FIREBIRD, when set). An existing file is
#     never replaced: delete it first for a new one.
set -euo pipefail

nome=$(basename "$0")
uso() {
  cat <<EOF
Uso: $nome SERVIDOR[/PORTA]:CAMINHO [--demo]
     $nome ARQUIVO [--demo]

Cria o banco de dados do cartório, ou acrescenta a um banco que já existe o
que os painéis precisam (o gatilho do aviso de chamada e a tabela das telas),
sem mudar mais nada. Pode ser executado de novo: nada muda.

  SERVIDOR[/PORTA]:CAMINHO  o banco no servidor Firebird (CAMINHO no disco do
                            servidor; PORTA quando não é a 3050)
  ARQUIVO                   um arquivo aberto pelo Firebird embutido
  --demo                    num banco novo, também o cartório de demonstração
  --help                    mostra esta ajuda e termina

O usuário vem de ISC_USER (SYSDBA quando vazio) e a senha de ISC_PASSWORD;
sem ISC_PASSWORD a senha é pedida no terminal. Nunca na linha de comando.
EOF
}

if [ $# -eq 1 ] && [ "$1" = "--help" ]; then
  uso
  exit 0
fi
if [ $# -lt 1 ] || [ $# -gt 2 ] || { [ $# -eq 2 ] && [ "$2" != "--demo" ]; }; then
  uso >&2
  exit 2
fi
banco=$1
demo=${2:-}

# Installed: the command beside the Firebird root, the scripts in
# ../../share/tavor/db. In the source tree: db/ and the build's root.
aqui=$(dirname "$(readlink -f "$0")")
if [ -f "$aqui/../../share/tavor/db/schema.sql" ]; then
  scripts=$(cd "$aqui/../../share/tavor/db" && pwd)
  raiz=$aqui/firebird
else
  scripts=$(cd "$aqui/../db" && pwd)
  raiz=$(cd "$aqui/.." && pwd)/build/bin/firebird
fi

command -v isql-fb >/dev/null || { echo "$nome: isql-fb não encontrado (pacote firebird3.0-utils)." >&2; exit 1; }
# isql-fb: stops at the first failed statement with a non-zero status.
isql() { isql-fb -q -ch UTF8 -bail "$@"; }
# The statement's text with its apostrophes doubled.
literal() { local t=$1; echo "'${t//\'/\'\'}'"; }

# HOST:PATH or HOST/PORT:PATH names a server; anything else is a file here.
if [[ $banco =~ ^[^/:]+(/[^/:]+)?:.+ ]]; then
  export ISC_USER=${ISC_USER:-SYSDBA}
  if [ -z "${ISC_PASSWORD:-}" ]; then
    if [ ! -t 0 ]; then
      echo "$nome: defina ISC_PASSWORD com a senha de $ISC_USER no servidor, ou execute num terminal para digitá-la." >&2
      exit 1
    fi
    read -rsp "Senha de $ISC_USER em ${banco%%:*}: " ISC_PASSWORD
    echo >&2
  fi
  export ISC_PASSWORD
  usuario=()
  criacao="CREATE DATABASE $(literal "$banco") PAGE_SIZE 8192 DEFAULT CHARACTER SET ISO8859_1;"
else
  # The embedded engine in SuperClassic: the displays and the desks may
  # have the file open meanwhile.
  export FIREBIRD=${FIREBIRD:-$raiz}
  if [ ! -f "$FIREBIRD/firebird.conf" ]; then
    echo "$nome: raiz do Firebird não encontrada em $FIREBIRD (no código-fonte, compile primeiro)." >&2
    exit 1
  fi
  banco=$(realpath -m "$banco")
  mkdir -p "$(dirname "$banco")"
  usuario=(-user SYSDBA)
  criacao="CREATE DATABASE $(literal "$banco") USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET ISO8859_1;"
fi

# Is it there, and does it hold the office's tables?
if saida=$(echo "SELECT COUNT(*) FROM RDB\$RELATIONS WHERE RDB\$RELATION_NAME = 'ATEND_SENHA';" \
             | isql "${usuario[@]}" "$banco" 2>&1); then
  tabelas=$(tr -dc '0-9' <<< "$saida")
elif grep -q 'I/O error during "open" operation' <<< "$saida"; then
  echo "$criacao" | isql "${usuario[@]}"
  tabelas=novo
else
  echo "$nome: não foi possível abrir $banco: $saida" >&2
  exit 1
fi

case "$tabelas" in
novo | 0)
  isql "${usuario[@]}" -i "$scripts/schema.sql" "$banco"
  if [ "$demo" = "--demo" ]; then
    isql "${usuario[@]}" -i "$scripts/demo.sql" "$banco"
  fi
  if [ "$tabelas" = novo ]; then
    echo "Banco $banco criado."
  else
    echo "Tabelas do cartório criadas no banco $banco."
  fi
  ;;
*)
  # The schema's tables are there: only what a newer display adds.
  isql "${usuario[@]}" -i "$scripts/eventos.sql" "$banco"
  isql "${usuario[@]}" -i "$scripts/paineis.sql" "$banco"
  [ "$demo" != "--demo" ] || echo "O banco já existia: o cartório de demonstração não foi incluído." >&2
  echo "Banco $banco em dia."
  ;;
esac

#!/usr/bin/env bash
# Starts the demo office on a free loopback port with a fresh database, prepares a client folder with
# its settings and the demo accounts, and runs the client there. Without a display the client takes its
# screenshot tour instead. Stopping the client stops the office.
#   ORVALIS_DEMO_ROOT  folder for the office, the client's files and the pictures (demo-data/)
#   ORVALIS_BIN        folder of the programs (build/bin/)
#   ORVALIS_DEMO_TOUR  when 1, take the tour even with a display
set -euo pipefail
cd "$(dirname "$0")/.."
root="${ORVALIS_DEMO_ROOT:-$PWD/demo-data}"
bin="${ORVALIS_BIN:-$PWD/build/bin}"
office="$root/office"
client="$root/client"
for program in orvalis orvalis-demo-office; do
  if [ ! -x "$bin/$program" ]; then
    echo "The demo is not built yet: $bin/$program is missing (run 'make build')." >&2
    exit 1
  fi
done

rm -rf "$office" "$root/tour"
mkdir -p "$office" "$client"
"$bin/orvalis-demo-office" --db "$office/office.db" --port 0 >"$office/server.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT

url=""
for _ in $(seq 1 300); do
  url=$(sed -n 's/.*listening on \(http[^ ]*\).*/\1/p' "$office/server.log")
  [ -n "$url" ] && break
  if ! kill -0 "$server" 2>/dev/null; then
    echo "The demo office did not start:" >&2
    cat "$office/server.log" >&2
    exit 1
  fi
  sleep 0.1
done
[ -n "$url" ] || { echo "The demo office did not answer in 30 s." >&2; exit 1; }
echo "Demo office: $url"

# The client's settings and saved accounts (Windows-1252, CR LF), as the client writes them.
printf '[Servidor]\r\nURLRelay=%s\r\n[Variaveis]\r\nUltimo login=Administrador (DEMO)\r\n' "$url" >"$client/Orvalis.ini"
# The medication and finance buttons are shown in the demo.
printf '[Opcoes Geral]\r\nModulosExtras=S\r\n' >>"$client/Orvalis.ini"
{
  printf '"@@FILE VERSION@@","251"\r\n"@@TABLEDEF START@@"\r\n'
  printf '"Codigo=Integer,0,"""","""",10,Data,"""""\r\n'
  printf '"NumeroSerie=String,15,""N\xfamero de s\xe9rie"","""",15,Data,"""""\r\n'
  printf '"Usuario=String,8,""Usu\xe1rio"","""",8,Data,"""""\r\n'
  printf '"Senha=String,10,""Senha"","""",10,Data,"""""\r\n'
  printf '"Descricao=String,30,""Descri\xe7\xe3o"","""",30,Data,"""""\r\n'
  printf '"@@INDEXDEF START@@"\r\n"@@INDEXDEF END@@"\r\n"@@TABLEDEF END@@"\r\n'
  printf '"Codigo","N\xfamero de s\xe9rie","Usu\xe1rio","Senha","Descri\xe7\xe3o",\r\n'
  while IFS='|' read -r ns user password name; do
    printf ',"%s","%s","%s","%s",\r\n' "$ns" "$user" "$password" "$name"
  done <<'ACCOUNTS'
DEMO|ADMIN|admin|Administrador (DEMO)
DEMO|RECEPCAO|recepcao|Recepcao (DEMO)
DEMO|DRJOAO|joao|Dr. Joao (DEMO)
DEMO|DRAANA|ana|Dra. Ana (DEMO)
DEMO|ESTAGIO|estagio|Estagiario (DEMO)
DEMO|FINANC|financ|Financeiro (DEMO)
DEMO2|DRJOAO|joao|Dr. Joao (DEMO2)
PRIVADO|DRPEDRO|pedro|Dr. Pedro (PRIVADO)
ESPERA|ADMIN|admin|So espera (ESPERA)
PARADO|ADMIN|admin|Agente parado (PARADO)
BLOQ|ADMIN|admin|Bloqueado (BLOQ)
LENTO|ADMIN|admin|Lento (LENTO)
ACCOUNTS
} >"$client/Contas.inf"
chmod 600 "$client/Contas.inf"

if [ "${ORVALIS_DEMO_TOUR:-0}" != 1 ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  "$bin/orvalis" --data-dir "$client"
else
  echo "No display: taking the screenshot tour."
  QT_QPA_PLATFORM=offscreen "$bin/orvalis" --data-dir "$client" --tour "$root/tour" >/dev/null
  echo "Pictures of each window are in $root/tour:"
  ls "$root/tour"
fi

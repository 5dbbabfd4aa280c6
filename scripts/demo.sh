#!/usr/bin/env bash
# Starts the demo office on a free loopback port with a fresh database and the demo SMS gateway beside
# it, prepares a client folder with its settings and the demo accounts, and runs the client there.
# Without a display the client takes its screenshot tour instead. Stopping the client stops both.
#   ORVALIS_DEMO_ROOT  folder for the office, the client's files and the pictures (demo-data/)
#   ORVALIS_BIN        folder of the programs (build/bin/)
#   ORVALIS_DEMO_TOUR  when 1, take the tour even with a display
#   ORVALIS_RUN        a program that runs the others (scripts/wine-run.sh for the Windows build)
#   ORVALIS_EXE_SUFFIX the programs' file name ending (.exe for the Windows build)
set -euo pipefail
cd "$(dirname "$0")/.."
root="${ORVALIS_DEMO_ROOT:-$PWD/demo-data}"
bin="${ORVALIS_BIN:-$PWD/build/bin}"
office="$root/office"
sms="$root/sms"
client="$root/client"
run=()
[ -n "${ORVALIS_RUN:-}" ] && run=("$ORVALIS_RUN")
exe=${ORVALIS_EXE_SUFFIX:-}
for program in orvalis orvalis-demo-office orvalis-demo-sms; do
  if [ ! -x "$bin/$program$exe" ]; then
    echo "The demo is not built yet: $bin/$program$exe is missing (run 'make build')." >&2
    exit 1
  fi
done

rm -rf "$office" "$sms" "$root/tour"
mkdir -p "$office" "$sms" "$client"
servers=()
trap 'for s in "${servers[@]}"; do kill "$s" 2>/dev/null || true; wait "$s" 2>/dev/null || true; done' EXIT
"${run[@]}" "$bin/orvalis-demo-office$exe" --db "$office/office.db" --port 0 >"$office/server.log" 2>&1 &
servers+=($!)
"${run[@]}" "$bin/orvalis-demo-sms$exe" --port 0 --links-port 0 --ca-out "$sms/ca.pem" >"$sms/server.log" 2>&1 &
servers+=($!)

# The line a server prints once it listens; gives up when the server ends or after 30 s.
listening_line() { # NAME LOG PID
  for _ in $(seq 1 300); do
    if grep -q "listening on" "$2"; then
      grep -m1 "listening on" "$2"
      return 0
    fi
    if ! kill -0 "$3" 2>/dev/null; then
      echo "The $1 did not start:" >&2
      cat "$2" >&2
      return 1
    fi
    sleep 0.1
  done
  echo "The $1 did not answer in 30 s." >&2
  return 1
}
line=$(listening_line "demo office" "$office/server.log" "${servers[0]}")
url=$(sed -n 's/.*listening on \(http[^ ]*\).*/\1/p' <<<"$line")
echo "Demo office: $url"
line=$(listening_line "demo SMS gateway" "$sms/server.log" "${servers[1]}")
sms_host=$(sed -n 's|.*listening on https://\([^/]*\)/.*|\1|p' <<<"$line")
# By name, which its certificate also carries: Schannel (Windows) does not match an IP address entry.
sms_host=${sms_host/#127.0.0.1:/localhost:}
links_host=$(sed -n 's|.* and http://\([^/]*\)/.*|\1|p' <<<"$line")
echo "Demo SMS gateway: https://$sms_host/api/ (links on http://$links_host/)"

# The client's settings and saved accounts (Windows-1252, CR LF), as the client writes them.
{
  # The demo office matches every answer to its own task, so calls may go out together.
  printf '[Servidor]\r\nURLRelay=%s\r\nChamadasSimultaneas=3\r\n' "$url"
  printf 'HostSMS=%s\r\nHostEncurtaURL=%s\r\n' "$sms_host" "$sms_host"
  printf 'HostLinkCurto=%s\r\nHostConfirmacao=%s\r\n' "$links_host" "$links_host"
  printf 'CertificadoCA=%s\r\n' "$sms/ca.pem"
  # The medication and finance buttons are shown in the demo.
  printf '[Opcoes Geral]\r\nModulosExtras=S\r\n'
  printf '[Opcoes SMS]\r\nChave=DEMO\r\nDDDPadrao=11\r\n'
  printf '[Variaveis]\r\nUltimo login=Administrador (DEMO)\r\n'
} >"$client/Orvalis.ini"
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
  "${run[@]}" "$bin/orvalis$exe" --data-dir "$client"
else
  echo "No display: taking the screenshot tour."
  QT_QPA_PLATFORM=offscreen "${run[@]}" "$bin/orvalis$exe" --data-dir "$client" --tour "$root/tour" >/dev/null
  echo "Pictures of each window are in $root/tour:"
  ls "$root/tour"
fi

#!/usr/bin/env bash
# The demo from end to end: the demo office starts, the client logs in to it with the preselected demo
# account and its tour leaves one picture per window. Usage: demo_tour_test.sh BIN [FOLDER]; with FOLDER
# the office, the client's files and the pictures stay there to be looked at.
set -euo pipefail
bin="$1"
if [ $# -ge 2 ]; then
  root=$2
  rm -rf "$root" && mkdir -p "$root"
else
  root=$(mktemp -d)
  trap 'rm -rf "$root"' EXIT
fi
ORVALIS_DEMO_ROOT="$root" ORVALIS_BIN="$bin" ORVALIS_DEMO_TOUR=1 bash "$(dirname "$0")/../../scripts/demo.sh" >"$root/demo.log" 2>&1 || {
  cat "$root/demo.log"
  exit 1
}
grep -q "Login efetuado com sucesso" "$root/demo.log" || { echo "the tour did not log in:"; cat "$root/demo.log"; exit 1; }
# Every window fits the main window of its default size, and every grid shows its column titles whole.
if grep "^cut off:" "$root/demo.log"; then exit 1; fi
for picture in dlgLogin frmPrincipal Agenda Agenda-impressao Paciente-registro Paciente-historico Telefone-contato Espera Visita \
    Mensagem dlgLerMensagem Medicamento Financeiro SMS SMS-envio RelatorioEnvios dlgTeclasAtalho dlgOpcoes; do
  ls "$root"/tour/*-"$picture".png >/dev/null 2>&1 || { echo "no picture of $picture"; ls "$root/tour"; exit 1; }
done
echo "demo tour: $(ls "$root/tour" | wc -l) pictures"

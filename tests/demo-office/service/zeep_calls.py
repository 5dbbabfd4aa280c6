"""Calls every operation of the demo office through zeep, a SOAP stack built from the service's WSDL
alone: the description must name the operations, their parameters in order and their result records
as the service writes them.

Usage: zeep_calls.py PATH_TO_orvalis-demo-office
"""

import base64
import os
import subprocess
import sys
import tempfile

import requests
import zeep
import zeep.transports

TODAY = "05/03/2024"


def start_office(program, folder):
    office = subprocess.Popen(
        [program, "--db", os.path.join(folder, "office.db"), "--port", "0", "--today", TODAY],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    line = office.stdout.readline().strip()
    prefix = "orvalis-demo-office listening on "
    if not line.startswith(prefix):
        office.kill()
        raise SystemExit("the demo office did not start: " + line)
    return office, line[len(prefix):]


def table_text(result):
    """The result table a ClasseResultado carries, as text."""
    if result.TipoResultado == 1:
        return (result.ResultadoByteArray or b"").decode("utf-8")
    return result.Resultado or ""


def main():
    program = sys.argv[1]
    failures = []
    passed = 0

    def check(name, condition, detail=""):
        nonlocal passed
        if condition:
            passed += 1
            print("ok   " + name)
        else:
            failures.append(name)
            print("FAIL " + name + ": " + str(detail))

    with tempfile.TemporaryDirectory() as folder:
        office, url = start_office(program, folder)
        try:
            session = requests.Session()
            session.trust_env = False  # loopback only, never a proxy
            client = zeep.Client(url + "?WSDL", transport=zeep.transports.Transport(session=session, timeout=30))
            service = client.service
            common = ("DEMO", "ADMIN", "9617", "Windows")

            login = service.ConsumidorEfetuarLogin("DEMO", "admin", "admin", "Windows", "9617")
            check("ConsumidorEfetuarLogin", login.StatusRetorno == 0 and login.NS == "DEMO"
                  and login.TipoCliente == 1 and len(login.MedicosList.ClasseUsuario) > 0
                  and all(d.Medico for d in login.MedicosList.ClasseUsuario), login)
            wrong = service.ConsumidorEfetuarLogin("DEMO", "admin", "errada", "Windows", "9617")
            check("ConsumidorEfetuarLogin, wrong password", wrong.StatusRetorno == -6, wrong.StatusRetorno)

            task = service.ConsumidorEnviarTarefaAguardarRetorno(
                *common, "SQL", "Select CodConvenio,NomeConvenio from Convenio", "", 1, 20)
            check("ConsumidorEnviarTarefaAguardarRetorno", task.Status == 0
                  and table_text(task).startswith("CodConvenio,INTEGER"), task)

            detail = service.ConsumidorGeralObterDetalheUsuario(*common, 1, 20)
            text = table_text(detail)
            columns = [column.split(",")[0] for column in text.split("\r\n")[0].split("|")]
            check("ConsumidorGeralObterDetalheUsuario", detail.Status == 0 and "ADMIN" in text
                  and "Nome" in columns and "Senha" not in columns, text[:200])

            photo_of = table_text(service.ConsumidorEnviarTarefaAguardarRetorno(
                *common, "SQL", "Select CodPaciente from FotoPaciente", "", 1, 20)).split("\r\n")[1]
            photo = service.ConsumidorPacienteObterImagemPrincipalFichaPaciente(
                *common, int(photo_of), 0, 90, 1, 20)
            check("ConsumidorPacienteObterImagemPrincipalFichaPaciente", photo.Status == 0
                  and photo.ResultadoByteArray.startswith(b"\xff\xd8"), photo.Status)

            sent = service.ConsumidorMensagemEnviarMensagem(
                *common, "ClinivoxWin", "ADMIN", "U", "Recado pelo zeep: sala 3", 1, 20)
            check("ConsumidorMensagemEnviarMensagem", sent.Status == 0, sent)
            when = table_text(service.ConsumidorEnviarTarefaAguardarRetorno(
                *common, "SQL", "Select DataEnvio,HoraEnvio from Mensagem where Mensagem='Recado pelo zeep: sala 3'",
                "", 1, 20)).split("\r\n")[1].split("|")
            day = when[0][6:8] + "/" + when[0][4:6] + "/" + when[0][0:4]
            deleted = service.ConsumidorMensagemEliminarMensagem("DEMO", "ADMIN", "9617", "ADMIN", day, when[1], 1, 20)
            check("ConsumidorMensagemEliminarMensagem", deleted.Status == 0, deleted)

            agendas = service.ConsumidorAgendaObterListaAgendasUsuario(*common, 0, 20)
            check("ConsumidorAgendaObterListaAgendasUsuario", agendas.Status == 0
                  and agendas.Resultado.startswith("Agendas\r\n") and agendas.Resultado.count("\r\n") > 1, agendas)

            sms = service.ConsumidorAgendaObterAgendamentosParaSMS(*common, "", TODAY, TODAY, "", "", 1, 20)
            check("ConsumidorAgendaObterAgendamentosParaSMS", sms.Status == 0
                  and "NomePaciente" in table_text(sms).split("\r\n")[0], sms.Status)

            lists = service.ConsumidorEsperaObterListasEsperaUsuario(*common, 0, 20)
            check("ConsumidorEsperaObterListasEsperaUsuario", lists.Status == 0
                  and lists.Resultado.startswith("Listas de espera\r\n"), lists)

            waiting = service.ConsumidorEsperaObterListaEspera(*common, "", 1, 20)
            check("ConsumidorEsperaObterListaEspera", waiting.Status == 0
                  and table_text(waiting).startswith("Data,DATE"), waiting.Status)
        finally:
            office.terminate()
            office.wait(timeout=30)

    print("%d passed, %d failed" % (passed, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

/*
 * Sets up a test fixture for the patient window. A FakeRelay is passed into a ServicosSoap inside
 * a TdmArquivo, and the relay's handler answers each request with the first entry of `answers`
 * whose key is a prefix of the SQL command; photo requests are matched by operation name instead.
 * The helpers build answers in result-table text: a header of name,type,size columns split by '|',
 * then one CRLF-separated row per record. Janela creates the window on first use and sends its
 * text viewer's output into `shown`. Aberta searches and opens the single match, then clears
 * recorded requests and messages. Tests replace entries in `answers` before the call that should
 * see them.
 */
#pragma once

#include "core/Cp1252.h"
#include "core/DateTime.h"
#include "remote/ResultTableText.h"
#include "support/FakeRelay.h"
#include "support/ScriptedUi.h"
#include "views/clinical/PatientWindowHost.h"
#include "views/clinical/TfrmPaciente.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The patient window on a scripted relay: an office with one patient, Maria da Silva (code 7), found by
// "Maria", with a record, a guide, three visits, an observation and a reminder. Each test changes the
// answers it needs.
namespace orvalis {

using testing::FakeRelay;
using testing::ScriptedUi;
using Answer = FakeRelay::Answer;

// Search prefix: the window appends its condition after "where ", so tests compare whole commands
// as kBusca plus the expected condition.
inline const std::string kBusca =
    "Select Nome,CodPaciente,MesDiaNascimento,AnoNascimento,Mae from paciente where ";
// Record query prefix; the patient code is appended, so opening patient 7 sends kFicha + "7".
inline const std::string kFicha =
    "Select Paciente.*,Convenio.NomeConvenio from paciente left outer join convenio on "
    "paciente.codconvenio=convenio.codconvenio where CodPaciente=";
inline const std::string kGuia = "Select * from guia where CodPaciente=";
inline const std::string kVisitas =
    "Select DataConsulta,HoraConsulta,Convenio,DeveGuia,CodMedico,convenio.nomeconvenio,"
    "Atendente,TipoConsulta from consulta join convenio on "
    "consulta.convenio=convenio.codconvenio where CodPaciente=";
inline const std::string kHistorico = "Select * from historico where CodPaciente=";
// Photo requests carry no SQL worth matching, so Office and Comandos both use the operation name
// as their key.
inline const std::string kFoto = "ConsumidorPacienteObterImagemPrincipalFichaPaciente";
// The literal is split because 'e' is a hex digit and would otherwise be read as part of the
// preceding \x escape.
inline const std::string kTituloFicha = "Informa\xE7\xF5"
                                        "es do paciente: ";

// With no rows the text is only the header, which is how tests express an empty result;
// Rows("A,STRING,1", {"x","y"}) yields "A,STRING,1\r\nx\r\ny" before conversion.
inline Answer Rows(const std::string& header, const std::vector<std::string>& rows) {
    std::string text = header;
    for (const auto& row : rows)
        text += "\r\n" + row;
    // Literals here use single-byte CP1252 escapes; the answer carries them converted to UTF-8.
    return {.resultadoByteArray = Cp1252ToUtf8(text)};
}

// Columns follow the order that kBusca selects them in, so a row reads
// name|code|month-day|year|mother.
inline Answer Pacientes(const std::vector<std::string>& rows) {
    return Rows("Nome,STRING,50|CodPaciente,INTEGER,0|MesDiaNascimento,STRING,4|AnoNascimento,STRING,4|"
                "Mae,STRING,40",
                rows);
}

// Defaults describe patient 7 with an observation, no reminder and no photo; tests override single
// fields with designated initializers.
struct Ficha {
    std::string codigo = "7";
    std::string nome = "Maria da Silva";
    std::string cor = "2";
    std::string estadoCivil = "3";
    std::string temObs = "S";
    std::string temLembrete = "N";
    std::string temFoto = "N";
};

// All dates are fixed. DtRetorno "20260230" names a day that does not exist, and the record-fields
// test expects it to decode as null.
inline Answer FichaAnswer(const Ficha& f) {
    return Rows("CodPaciente,INTEGER,0|Nome,STRING,50|DtEntrada,STRING,8|DtUltimaConsulta,STRING,8|"
                "DtRetorno,STRING,8|AnoNascimento,STRING,4|MesDiaNascimento,STRING,4|Cor,SMALLINT,0|"
                "EstadoCivil,SMALLINT,0|TemObs,STRING,1|TemLembrete,STRING,1|TemFoto,STRING,1|"
                "NomeConvenio,STRING,30",
                {f.codigo + "|" + f.nome + "|20240105|20260210|20260230|1980|0315|" + f.cor + "|" +
                 f.estadoCivil + "|" + f.temObs + "|" + f.temLembrete + "|" + f.temFoto + "|Unimed"});
}

// Records which records other views ask the patient window for.
class FakePatientHost : public PatientWindowHost {
public:
    // Only counts calls and hands back no window.
    TfrmPaciente* AbrirPaciente() override {
        ++opened;
        return nullptr;
    }
    void PacienteAlterado() override {}
    int opened = 0;
};

// History rows: code, date, history code, attribute, position, memo text, observation.
inline Answer Historico(const std::vector<std::string>& rows) {
    return Rows("CodPaciente,INTEGER,0|DataConsulta,STRING,8|CodigoHistorico,STRING,1|Atributo,STRING,60|"
                "PosicaoAtributo,STRING,1|Historico,MEMO,0|Observacao,STRING,3",
                rows);
}

// Each test gets a new fixture, so changes to `login`, `answers` or configuration last only within
// one test.
class Paciente : public ::testing::Test {
protected:
    Paciente() {
        auto transport = std::make_unique<FakeRelay>();
        // The TdmArquivo takes ownership of the transport, so this raw pointer is valid only while
        // `dm` lives.
        relay = transport.get();
        login.NS = "AB123";
        login.Usuario = "ANA";
        dm = std::make_unique<TdmArquivo>(
            ui, login, std::make_unique<ServicosSoap>(RelayEndpoint{}, std::move(transport)));
        // Set after `dm` exists; every request the window sends is answered through Office.
        relay->handler = [this](const FakeRelay::Request& r) { return Office(r); };
        // User table: codes 0, 7 and 12 let visit rows turn a doctor code into a user name;
        // emptyOnly loads it only into an empty table.
        DecodeResultTable("Codigo,STRING,8|CodMedico,INTEGER,0\r\nANA|0\r\nDRJOAO|7\r\nDRAMARIA|12",
                          dm->tbUsuario, {.emptyOnly = true});
        // Default sharing setting "0": a doctor's searches are limited to his own patients.
        Configurar("0");
        // With the default search answer holding one row, a search opens the record at once,
        // sending the record and guide queries.
        answers = {
            {kBusca, Pacientes({"Maria da Silva|7|0315|1980|Joana"})},
            {kFicha, FichaAnswer({})},
            {kGuia, Rows("CodPaciente,INTEGER,0|CPF,STRING,20|Documento,STRING,20|EMail,STRING,40|"
                         "Matricula,STRING,25",
                         {"7|123.456.789-00|MG123|maria@example.com|M77"})},
            {kVisitas,
             Rows("DataConsulta,STRING,8|HoraConsulta,STRING,5|Convenio,INTEGER,0|DeveGuia,STRING,15|"
                  "CodMedico,INTEGER,0|convenio.nomeconvenio,STRING,30|Atendente,STRING,8|"
                  "TipoConsulta,STRING,15",
                  {"20260210|09:30|3|N|12|Unimed|ANA|Consulta", "20250101|10:00|1||99|Particular|ANA|Retorno",
                   "20240101|11:00|1|||Particular|ANA|Retorno"})},
            {"Select * from Obs where",
             Rows("CodPaciente,INTEGER,0|Observacao,MEMO,0", {"7|Alergia<CR>Dipirona"})},
            {"Select * from Lembrete where", Rows("CodPaciente,INTEGER,0|Lembrete,MEMO,0", {"7|Ligar"})},
            {kHistorico, Historico({"7|20240105|A|@Primeira consulta|||", "7|20240105|A|Peso|A|70 kg|"})},
        };
    }

    // std::map iterates keys in order, so if one key were a prefix of another, the shorter would
    // match first.
    Answer Office(const FakeRelay::Request& r) {
        const std::string key = r.operation == kFoto ? kFoto : r.comando;
        for (const auto& [start, answer] : answers)
            if (key.starts_with(start)) return answer;
        // An unmatched request fails the test and is answered as a transport failure, so the
        // window's error path runs instead of hanging.
        ADD_FAILURE() << "unexpected request " << key;
        return {.transportFailure = true};
    }
    // Rebuilds the configuration table with an unrelated row plus compartilhaficha set to the
    // given text; SearchTexts varies it per case.
    void Configurar(const std::string& compartilha) {
        DecodeResultTable("Atributo,STRING,30|Valor,STRING,30\r\nOutra|-1\r\ncompartilhaficha|" + compartilha,
                          dm->tbConfiguracao, {.rebuildFields = true});
    }
    // Creates the window once; later calls return the same one until a test calls form.reset().
    TfrmPaciente& Janela() {
        if (!form) {
            form = std::make_unique<TfrmPaciente>(*dm, ui);
            form->textoAnexoViewer = [this](const std::string& caption, const std::string& text) {
                shown.emplace_back(caption, text);
            };
            form->FormCreate();
        }
        return *form;
    }
    // Depends on the search answer for "Maria" holding one row. The clearing afterwards lets a
    // test see only the requests and messages that its own steps cause.
    TfrmPaciente& Aberta() {
        TfrmPaciente& f = Janela();
        f.edPesquisaPaciente = "Maria";
        f.btnPesquisarClick();
        EXPECT_TRUE(f.panelPacienteVisible);
        relay->requests.clear();
        ui.messages.clear();
        return f;
    }
    // Photo requests are listed as kFoto so tests can compare them with SQL commands in one
    // vector.
    std::vector<std::string> Comandos() const {
        std::vector<std::string> out;
        for (const auto& r : relay->requests)
            out.push_back(r.operation == kFoto ? kFoto : r.comando);
        return out;
    }

    ScriptedUi ui;
    LoginState login;
    // Owned through `dm`; null only until the constructor runs.
    FakeRelay* relay = nullptr;
    std::unique_ptr<TdmArquivo> dm;
    std::map<std::string, Answer> answers;
    std::unique_ptr<TfrmPaciente> form;
    // Caption and text pairs passed to the window's text viewer, in call order.
    std::vector<std::pair<std::string, std::string>> shown;
};

} // namespace orvalis

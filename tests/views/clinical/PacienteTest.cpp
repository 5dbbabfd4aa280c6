/*
 * Tests the patient window: how typed text becomes a search condition, what one, many or no
 * matches do, how a record opens and what it derives, lazy reading of visits and history, the
 * observation and reminder viewer, photo fetching, rights, reset and grid titles. Each test drives
 * the window through its public event methods. It then checks the requests recorded by the relay,
 * the messages collected by ScriptedUi, and the window's state flags. Most tests change one entry
 * in the fixture's `answers` before the step that should meet it.
 */
#include "DemoRandom.h"
#include "PacienteFixture.h"
#include "PhotoMaker.h"
#include "core/DateTime.h"
#include "remote/ResultTableText.h"

#include <gtest/gtest.h>
#include <map>

namespace orvalis {
namespace {

// Digits go out as CodPaciente with the text exactly as typed, including spaces and '+'. Other
// text becomes an upper-case NomeFonetico range ending in 'Z', with quotes doubled; "Souza"
// appears as "SOUSA", and dots vanish to an empty range. A doctor gets "and CodMedico=7" unless
// the sharing value is exactly "-1": " -1" and the empty string both still restrict.
TEST_F(Paciente, SearchTexts) {
    struct Case {
        std::string typed;
        bool medico;
        std::string compartilha;
        std::string condition;
    };
    const std::vector<Case> cases = {
        {"007", false, "0", "CodPaciente=007"},
        {" +7", false, "0", "CodPaciente= +7"},
        {"Maria", false, "0", "NomeFonetico between 'MARIA' and 'MARIAZ'"},
        {"D'Avila Souza", false, "0", "NomeFonetico between 'D''AVILASOUSA' and 'D''AVILASOUSAZ'"},
        {"....", false, "0", "NomeFonetico between '' and 'Z'"},
        {"Maria", true, "0", "NomeFonetico between 'MARIA' and 'MARIAZ' and CodMedico=7"},
        {"007", true, "", "CodPaciente=007 and CodMedico=7"},
        {"Maria", true, "-1", "NomeFonetico between 'MARIA' and 'MARIAZ'"},
        {"Maria", true, " -1", "NomeFonetico between 'MARIA' and 'MARIAZ' and CodMedico=7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed + (c.medico ? " medico " : " ") + c.compartilha);
        login.Medico = c.medico;
        login.CodMedico = 7;
        Configurar(c.compartilha);
        // A new window per case so that FormCreate sees this case's login and configuration.
        TfrmPaciente f(*dm, ui);
        f.FormCreate();
        f.edPesquisaPaciente = c.typed;
        relay->requests.clear();
        f.btnPesquisarClick();
        ASSERT_FALSE(relay->requests.empty());
        // Only the first request is the search; the one-row default answer then triggers record
        // requests too.
        EXPECT_EQ(relay->requests.front().comando, kBusca + c.condition);
    }
}

// Negative numbers, zero-filled text, numbers too large for an int and text with other characters
// all go through the name branch, so no CodPaciente condition appears.
TEST_F(Paciente, TextThatIsNoPositiveWholeNumberIsSearchedAsAQuotedName) {
    // The same window is reused for all five texts; only the first request of each search is
    // checked.
    for (const std::string typed : {"7 or 1=1", "7;drop table paciente", "-500", "0000", "99999999999"}) {
        SCOPED_TRACE(typed);
        relay->requests.clear();
        TfrmPaciente& f = Janela();
        f.edPesquisaPaciente = typed;
        f.btnPesquisarClick();
        ASSERT_FALSE(relay->requests.empty());
        const std::string& sent = relay->requests.front().comando;
        EXPECT_TRUE(sent.starts_with(kBusca + "NomeFonetico between '")) << sent;
        EXPECT_EQ(sent.find("CodPaciente="), std::string::npos) << sent;
    }
}

// Texts of up to three characters, including "0" and a leading space, are refused with one message
// each; a five-letter name is accepted elsewhere.
TEST_F(Paciente, ShortNameTextsAreRefusedAndNothingIsSent) {
    for (const std::string typed : {"", "0", "Ana", " ab"}) {
        SCOPED_TRACE(typed);
        ui.messages.clear();
        TfrmPaciente& f = Janela();
        f.edPesquisaPaciente = typed;
        f.btnPesquisarClick();
        EXPECT_EQ(ui.texts(), std::vector<std::string>{
                                  "Texto muito pequeno para pesquisar. Por favor digite uma palavra maior"});
    }
    // Checked after the loop: none of the four texts sent anything.
    EXPECT_TRUE(relay->requests.empty());
}

// Search, record and guide requests are sent in that order; no photo request, because the default
// record's photo flag is "N".
TEST_F(Paciente, ASingleMatchOpensTheRecordAtOnce) {
    TfrmPaciente& f = Janela();
    EXPECT_FALSE(f.toolbarVisaoVisible);
    f.edPesquisaPaciente = "Maria";
    f.btnPesquisarClick();
    EXPECT_EQ(Comandos(), (std::vector<std::string>{kBusca + "NomeFonetico between 'MARIA' and 'MARIAZ'",
                                                    kFicha + "7", kGuia + "7"}));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(f.PanelPacienteCaption, kTituloFicha + "Maria da Silva");
    EXPECT_TRUE(f.toolbarVisaoVisible);
    EXPECT_TRUE(f.panelPacienteVisible);
    EXPECT_FALSE(f.panelPesquisaExpanded);
    EXPECT_EQ(f.visao, TfrmPaciente::Visao::Nenhuma);
    // Observation flag "S" enables the observation action; reminder flag "N" leaves the reminder
    // action off.
    EXPECT_TRUE(f.acVerObservacaoEnabled);
    EXPECT_FALSE(f.acVerLembreteEnabled);
    EXPECT_FALSE(f.FotoPaciente);
    EXPECT_EQ(f.tbPacienteAtual.fieldByName("NomeConvenio").asString(), "Unimed");
    EXPECT_EQ(f.tbGuia.fieldByName("CPF").asString(), "123.456.789-00");
    EXPECT_GT(ui.eventsProcessed, 0); // repainted before the search panel collapses
    // Every wait cursor raised during the search has been lowered again.
    EXPECT_EQ(ui.waitDepth, 0);
}

// Two rows leave the choice to the user: only the search request goes out and the record panel
// stays hidden.
TEST_F(Paciente, SeveralMatchesFillTheListAndTheChosenRowOpens) {
    answers[kBusca] = Pacientes({"Maria da Silva|7|0315|1980|Joana", "Mariana Souza|12|1231|2001|Rita"});
    TfrmPaciente& f = Janela();
    f.edPesquisaPaciente = "Maria";
    f.btnPesquisarClick();
    EXPECT_EQ(relay->requests.size(), 1u);
    EXPECT_EQ(f.tbPaciente.recordCount(), 2u);
    EXPECT_FALSE(f.panelPacienteVisible);
    EXPECT_TRUE(ui.messages.empty());

    // moveTo(2) selects the second row; its birth date is assembled from "1231" and "2001" as
    // 31/12/2001.
    ASSERT_TRUE(f.tbPaciente.moveTo(2));
    EXPECT_EQ(f.tbPaciente.fieldByName("DataNascimento").asDateTime(), EncodeDate(2001, 12, 31));
    f.btnBuscarPacienteClick();
    // The chosen row's code, 12, is what the record query carries.
    EXPECT_EQ(relay->requests.at(1).comando, kFicha + "12");
}

// The empty list gives one message, and the open button then finds no current row and gives
// another without sending anything.
TEST_F(Paciente, NoMatchAndNoChoiceAreTold) {
    answers[kBusca] = Pacientes({});
    TfrmPaciente& f = Janela();
    f.edPesquisaPaciente = "Zuleica";
    f.btnPesquisarClick();
    f.btnBuscarPacienteClick();
    EXPECT_EQ(ui.texts(), (std::vector<std::string>{"Nenhum paciente encontrado",
                                                    "Nenhum paciente selecionado. Selecione um paciente"}));
    EXPECT_EQ(relay->requests.size(), 1u);
}

// Two successful rows first, then a transport failure: two messages, and the earlier two rows
// remain.
TEST_F(Paciente, AFailedSearchKeepsTheListAsItWas) {
    answers[kBusca] = Pacientes({"Maria da Silva|7|0315|1980|Joana", "Mariana Souza|12|1231|2001|Rita"});
    TfrmPaciente& f = Janela();
    f.edPesquisaPaciente = "Maria";
    f.btnPesquisarClick();
    answers[kBusca] = {.transportFailure = true};
    f.btnPesquisarClick();
    EXPECT_EQ(ui.texts(), (std::vector<std::string>{"Erro ao acessar servidor: Conex\xE3o recusada",
                                                    "Erro de transferencia"}));
    EXPECT_EQ(f.tbPaciente.recordCount(), 2u);
}

// Month-day "0315" with year "1980" gives 15/03/1980; full texts such as "20240105" give
// 05/01/2024.
TEST_F(Paciente, RecordFieldsAreWorkedOutFromTheStoredTexts) {
    TfrmPaciente& f = Aberta();
    const Table& t = f.tbPacienteAtual;
    EXPECT_EQ(t.fieldByName("DataNascimentoFormatada").asDateTime(), EncodeDate(1980, 3, 15));
    EXPECT_EQ(t.fieldByName("DataEntradaFormatada").asDateTime(), EncodeDate(2024, 1, 5));
    EXPECT_EQ(t.fieldByName("DataUltimaConsultaFormatada").asDateTime(), EncodeDate(2026, 2, 10));
    EXPECT_TRUE(t.fieldByName("DataRetornoFormatada").isNull()); // 30 February: no date, not 30/12/1899
    EXPECT_EQ(f.tbPaciente.fieldByName("DataNascimento").asDateTime(), EncodeDate(1980, 3, 15));
}

// Each case reopens patient 7 with one colour and marital code; codes outside the listed ones,
// empty or negative give empty text.
TEST_F(Paciente, ColourAndMaritalStatusTexts) {
    const std::vector<std::array<std::string, 4>> cases = {
        {"0", "4", "Branca", "Menor"},
        {"1", "3", "Negra", "Vi\xFAvo"},
        {"2", "2", "Parda", "Desquitado"},
        {"3", "1", "Amarelo", "Casado"},
        {"4", "0", "", "Solteiro"},
        {"", "5", "", ""},
        {"-1", "", "", ""},
    };
    TfrmPaciente& f = Janela();
    for (const auto& [cor, estado, corText, estadoText] : cases) {
        SCOPED_TRACE(cor + "/" + estado);
        answers[kFicha] = FichaAnswer({.cor = cor, .estadoCivil = estado});
        f.MostrarPaciente(7);
        EXPECT_EQ(f.tbPacienteAtual.fieldByName("CorFormatada").asString(), corText);
        EXPECT_EQ(f.tbPacienteAtual.fieldByName("EstadoCivilFormatado").asString(), estadoText);
    }
}

// Each case opens patient 7 with visits loaded, then tries patient 8 with one failing answer.
// Patient 7's record, guide, view and loaded visits must all survive. An empty record result gives
// only the not-found message.
TEST_F(Paciente, AFailedOpeningLeavesThePreviousRecordShown) {
    struct Case {
        std::string failing;
        Answer answer;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {kFicha,
         {.transportFailure = true},
         {"Erro ao acessar servidor: Conex\xE3o recusada", "Paciente n\xE3o localizado."}},
        {kFicha,
         {.status = 3, .resultado = "Tabela ocupada"},
         {"Tabela ocupada", "Paciente n\xE3o localizado."}},
        {kFicha, Rows("CodPaciente,INTEGER,0", {}), {"Paciente n\xE3o localizado."}},
        {kGuia,
         {.transportFailure = true},
         {"Erro ao acessar servidor: Conex\xE3o recusada", "Registro guia n\xE3o localizado"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.messages.back());
        // A fresh window per case; the record and guide answers are restored because the previous
        // case replaced one of them.
        form.reset();
        answers[kFicha] = FichaAnswer({});
        answers[kGuia] = Rows("CodPaciente,INTEGER,0|CPF,STRING,20", {"7|111"});
        TfrmPaciente& f = Aberta();
        f.cmVisitaClick();
        ui.messages.clear();
        answers[kFicha] = FichaAnswer({.codigo = "8", .nome = "Pedro Alves"});
        answers[c.failing] = c.answer;
        f.MostrarPaciente(8);
        EXPECT_EQ(ui.texts(), c.messages);
        EXPECT_EQ(f.PanelPacienteCaption, kTituloFicha + "Maria da Silva");
        EXPECT_EQ(f.tbPacienteAtual.fieldByName("Nome").asString(), "Maria da Silva");
        EXPECT_EQ(f.tbGuia.fieldByName("CPF").asString(), "111");
        EXPECT_EQ(f.visao, TfrmPaciente::Visao::Visita);
        EXPECT_TRUE(f.visitaCarregada);
    }
}

// The first visit display reads once; "20260210" becomes 10/02/2026 and doctor code 12 is looked
// up in the user table.
TEST_F(Paciente, VisitsAreReadOnTheirFirstDisplayForEachPatient) {
    TfrmPaciente& f = Aberta();
    f.cmVisitaClick();
    EXPECT_EQ(Comandos(), std::vector<std::string>{kVisitas + "7"});
    EXPECT_EQ(f.visao, TfrmPaciente::Visao::Visita);
    ASSERT_EQ(f.tbVisita.recordCount(), 3u);
    f.tbVisita.first();
    EXPECT_EQ(f.tbVisita.fieldByName("DataFormatada").asDateTime(), EncodeDate(2026, 2, 10));
    EXPECT_EQ(f.tbVisita.fieldByName("Medico").asString(), "DRAMARIA");
    EXPECT_EQ(f.tbVisita.fieldByName("Convenio.NomeConvenio").asString(), "Unimed");
    f.tbVisita.next();
    EXPECT_EQ(f.tbVisita.fieldByName("Medico").asString(), ""); // no user with doctor code 99
    f.tbVisita.next();
    EXPECT_EQ(f.tbVisita.fieldByName("Medico").asString(), ""); // no doctor: not the user whose code is 0

    // Switching views back and forth reads history once and never rereads visits.
    relay->requests.clear();
    f.cmHistoricoClick();
    EXPECT_EQ(f.visao, TfrmPaciente::Visao::Historico);
    f.cmVisitaClick();
    f.cmHistoricoClick();
    EXPECT_EQ(Comandos(), std::vector<std::string>{kHistorico + "7"});

    // Reopening even the same patient resets the view and the loaded flag, so the next visit
    // display reads again.
    f.MostrarPaciente(7);
    EXPECT_EQ(f.visao, TfrmPaciente::Visao::Nenhuma);
    EXPECT_FALSE(f.visitaCarregada);
    relay->requests.clear();
    f.cmVisitaClick();
    EXPECT_EQ(Comandos(), std::vector<std::string>{kVisitas + "7"});
}

// A record opened from another window has no patient chosen in the search list; a visit still opens
// its own patient, and so it does when the list points at someone else.
TEST_F(Paciente, DoubleClickingAVisitOpensThePatientOfTheVisits) {
    // When searched is true, the list row is patient 7 while the record shown is patient 8.
    for (const bool searched : {false, true}) {
        SCOPED_TRACE(searched ? "the list points at another patient" : "no search made");
        form.reset();
        TfrmPaciente& f = searched ? Aberta() : Janela();
        answers[kFicha] = FichaAnswer({.codigo = "8", .nome = "Pedro Alves"});
        f.MostrarPaciente(8);
        f.cmVisitaClick();
        relay->requests.clear();
        ui.messages.clear();
        // The double click opens patient 8, whose visits are shown, with no message.
        f.gridVisitaDblClick();
        EXPECT_EQ(ui.texts(), std::vector<std::string>{});
        ASSERT_FALSE(Comandos().empty());
        EXPECT_EQ(Comandos().front(), kFicha + "8");
        EXPECT_EQ(f.tbPacienteAtual.fieldByName("Nome").asString(), "Pedro Alves");
        // Restores the default record answer before the next round opens patient 7.
        answers[kFicha] = FichaAnswer({});
    }
}

// A failed visit read leaves the history view current, visits still unloaded and one transport
// message.
TEST_F(Paciente, AFailedVisitReadKeepsTheViewAsItWas) {
    TfrmPaciente& f = Aberta();
    f.cmHistoricoClick();
    answers[kVisitas] = {.transportFailure = true};
    f.cmVisitaClick();
    EXPECT_EQ(f.visao, TfrmPaciente::Visao::Historico);
    EXPECT_FALSE(f.visitaCarregada);
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Erro ao acessar servidor: Conex\xE3o recusada"});
}

// Each action reads anew on every use, and stored "<CR>" and "<LF>" markers become CRLF line
// breaks. A "<LF><CR>" pair gives one break: "a<LF>b<LF><CR>c<CR>d" becomes "a\r\nb\r\nc\r\nd".
TEST_F(Paciente, ObservationAndReminderOpenInTheTextViewerEachTimeAnew) {
    struct Case {
        void (TfrmPaciente::*action)();
        std::string sql;
        std::string value;
        std::string text;
    };
    const std::vector<Case> cases = {
        {&TfrmPaciente::acVerObservacaoExecute, "Select * from Obs where codpaciente=7",
         "Alergia<CR>Dipirona", "Alergia\r\nDipirona"},
        {&TfrmPaciente::acVerObservacaoExecute, "Select * from Obs where codpaciente=7",
         "a<LF>b<LF><CR>c<CR>d", "a\r\nb\r\nc\r\nd"},
        {&TfrmPaciente::acVerLembreteExecute, "Select * from Lembrete where codpaciente=7", "Ligar", "Ligar"},
    };
    TfrmPaciente& f = Aberta();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql + c.value);
        // Picks which answer to replace from the expected SQL text.
        const bool obs = c.sql.find("Obs") != std::string::npos;
        answers[obs ? "Select * from Obs where" : "Select * from Lembrete where"] =
            Rows(obs ? "CodPaciente,INTEGER,0|Observacao,MEMO,0" : "CodPaciente,INTEGER,0|Lembrete,MEMO,0",
                 {"7|" + c.value});
        // Two uses per case show that nothing is cached: each sends exactly one query.
        for (int use = 0; use < 2; ++use) {
            relay->requests.clear();
            shown.clear();
            (f.*c.action)();
            EXPECT_EQ(Comandos(), std::vector<std::string>{c.sql});
            EXPECT_EQ(shown, (std::vector<std::pair<std::string, std::string>>{{"Texto anexo", c.text}}));
        }
    }
    // A failed reminder read opens no viewer.
    shown.clear();
    answers["Select * from Lembrete where"] = {.transportFailure = true};
    f.acVerLembreteExecute();
    EXPECT_TRUE(shown.empty());
}

// A photo flag of "S" adds a third request. Its body carries the patient code, the requested width
// and height, the result type and login fields. Afterwards a record with photo flag "N" sends only
// two requests and clears the picture.
TEST_F(Paciente, ThePhotoIsAskedForOnlyWhenThePatientHasOne) {
    // A fixed seed gives the same 40-by-60 portrait on every run.
    demo::DemoRandom random(3);
    answers[kFoto] = {.resultadoByteArray = demo::MakePortraitJpeg(random, 40, 60)};
    answers[kFicha] = FichaAnswer({.temLembrete = "S", .temFoto = "S"});
    TfrmPaciente& f = Aberta();
    // The window is already open, so MostrarPaciente sends record, guide and photo requests only.
    f.MostrarPaciente(7);
    ASSERT_EQ(relay->requests.size(), 3u);
    const std::string& body = relay->requests.back().body;
    for (const std::string part : {"<CodPaciente>7</CodPaciente>", "<LarguraImagem>0</LarguraImagem>",
                                   "<AlturaImagem>90</AlturaImagem>", "<TipoResultado>1</TipoResultado>",
                                   "<NS>AB123</NS>", "<Usuario>ANA</Usuario>", "<PWD>9617</PWD>"})
        EXPECT_NE(body.find(part), std::string::npos) << part;
    ASSERT_TRUE(f.FotoPaciente);
    EXPECT_EQ(f.FotoPaciente->width, 40);
    EXPECT_TRUE(f.acVerLembreteEnabled);

    // An observation flag of "1" also enables the observation action.
    answers[kFicha] = FichaAnswer({.temObs = "1"});
    relay->requests.clear();
    f.MostrarPaciente(7);
    EXPECT_FALSE(f.FotoPaciente);
    EXPECT_EQ(relay->requests.size(), 2u);
    EXPECT_TRUE(f.acVerObservacaoEnabled);
    EXPECT_TRUE(ui.messages.empty());
}

// Transport failure, server status and undecodable bytes each give exactly one message. The record
// panel still opens, with no picture, and the wait cursor is balanced.
TEST_F(Paciente, AnUnreadablePhotoIsToldAndTheRecordStaysShown) {
    const std::vector<std::pair<Answer, std::string>> cases = {
        {{.transportFailure = true}, "Erro ao acessar servidor: Conex\xE3o recusada"},
        {{.status = 1, .resultado = "Imagem n\xE3o encontrada"}, "Imagem n\xE3o encontrada"},
        {{.resultadoByteArray = "not a picture"}, "Foto do paciente ileg\xEDvel"},
    };
    answers[kFicha] = FichaAnswer({.temFoto = "S"});
    for (const auto& [answer, message] : cases) {
        SCOPED_TRACE(message);
        answers[kFoto] = answer;
        form.reset();
        ui.messages.clear();
        TfrmPaciente& f = Janela();
        f.edPesquisaPaciente = "Maria";
        f.btnPesquisarClick();
        EXPECT_EQ(ui.texts(), std::vector<std::string>{message});
        EXPECT_FALSE(f.FotoPaciente);
        EXPECT_TRUE(f.panelPacienteVisible);
        EXPECT_EQ(ui.waitDepth, 0);
    }
}

// The history button is enabled when the user is a doctor or an administrator, and disabled
// otherwise.
TEST_F(Paciente, HistoryButtonFollowsTheUsersRights) {
    for (const auto& [medico, administrador, enabled] : std::vector<std::tuple<bool, bool, bool>>{
             {false, false, false}, {true, false, true}, {false, true, true}}) {
        login.Medico = medico;
        login.Administrador = administrador;
        TfrmPaciente f(*dm, ui);
        f.FormCreate();
        EXPECT_EQ(f.cmHistoricoEnabled, enabled) << medico << administrador;
    }
}

// A new search empties both tables, hides record and view panels, clears and focuses the search
// box and forgets loaded visits.
TEST_F(Paciente, ANewSearchReturnsToTheStart) {
    TfrmPaciente& f = Aberta();
    f.cmVisitaClick();
    f.acNovaPesquisaExecute();
    EXPECT_TRUE(f.tbPaciente.isEmpty());
    EXPECT_TRUE(f.tbPacienteAtual.isEmpty());
    EXPECT_FALSE(f.toolbarVisaoVisible);
    EXPECT_FALSE(f.panelPacienteVisible);
    EXPECT_TRUE(f.panelPesquisaExpanded);
    EXPECT_EQ(f.visao, TfrmPaciente::Visao::Nenhuma);
    EXPECT_EQ(f.edPesquisaPaciente, "");
    EXPECT_TRUE(f.edPesquisaPacienteFocused);
    EXPECT_FALSE(f.visitaCarregada);
    // With the list emptied, the open button has no patient to open.
    f.btnBuscarPacienteClick();
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Nenhum paciente selecionado. Selecione um paciente"});
}

// Search-grid titles come from the visible fields in table order; visit titles follow
// kGridVisitaColumns.
TEST_F(Paciente, GridColumnTitles) {
    TfrmPaciente& f = Janela();
    std::vector<std::string> paciente, visita;
    for (std::size_t i = 0; i < f.tbPaciente.fieldCount(); ++i)
        if (f.tbPaciente.field(i).def().visible)
            paciente.push_back(f.tbPaciente.field(i).def().displayLabel());
    for (const char* name : TfrmPaciente::kGridVisitaColumns)
        visita.push_back(f.tbVisita.fieldByName(name).def().displayLabel());
    EXPECT_EQ(paciente, (std::vector<std::string>{"C\xF3"
                                                  "digo",
                                                  "Nome", "Nascimento",
                                                  "Nome da m\xE3"
                                                  "e"}));
    EXPECT_EQ(visita,
              (std::vector<std::string>{"Data", "Hora", "Tipo", "Deve", "Medico", "Categoria", "Atendente"}));
}

} // namespace
} // namespace orvalis

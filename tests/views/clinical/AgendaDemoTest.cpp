// The appointment book against the generated demo office, through the running relay service.
#include "core/Cp1252.h"
#include "support/GeneratedDemoOffice.h"
#include "support/ScriptedUi.h"
#include "views/clinical/TfrmAgenda.h"
#include "views/clinical/TfrmPaciente.h"

#include <gtest/gtest.h>
#include <set>

namespace orvalis {
namespace {

// Patient-window host that always hands back the fixture's single TfrmPaciente, so opening a
// patient from the agenda fills that form.
class PacienteWindow : public PatientWindowHost {
public:
    explicit PacienteWindow(TfrmPaciente& paciente) : paciente_(paciente) {}
    TfrmPaciente* AbrirPaciente() override { return &paciente_; }
    void PacienteAlterado() override {}

private:
    TfrmPaciente& paciente_;
};

// Fixture against the demo office. Login makes a real login call and loads the tables, then Janela
// builds a fresh agenda window whose today is the demo's fixed day.
class AgendaDemo : public ::testing::Test {
protected:
    // ASSERT_* inside a helper returns only from the helper, so a test that calls it goes on after
    // a failed login.
    void Login(const char* usuario, const char* senha, const char* grupo, bool medico) {
        const ClasseCliente answer =
            dm_.servicos().ConsumidorEfetuarLogin("DEMO", usuario, senha, "Windows", "9617", 20);
        ASSERT_EQ(answer.StatusRetorno, 0) << answer.MsgRetorno;
        login_.Logado = true;
        login_.NS = "DEMO";
        login_.Usuario = UpperCase1252(usuario);
        login_.Grupo = grupo;
        login_.Medico = medico;
        login_.loginAnswer = answer;
        ASSERT_TRUE(dm_.CarregarTabelas(answer.TipoCliente));
    }
    TfrmAgenda& Janela() {
        form_ = std::make_unique<TfrmAgenda>(dm_, ui_, host_);
        form_->hoje = [] { return ParseDate(testing::GeneratedDemoOffice::kToday); };
        form_->FormCreate();
        return *form_;
    }

    testing::GeneratedDemoOffice office_;
    testing::ScriptedUi ui_;
    LoginState login_;
    // Members are built in declaration order: office_ comes before dm_ so its URL exists for the
    // endpoint, and paciente_ comes before host_, which keeps a reference to it.
    TdmArquivo dm_{ui_, login_, std::make_unique<ServicosSoap>(RelayEndpoint{.url = office_.url()})};
    TfrmPaciente paciente_{dm_, ui_};
    PacienteWindow host_{paciente_};
    std::unique_ptr<TfrmAgenda> form_;
};

// One fixture logs in three users in turn, and each Login overwrites login_ and reloads the tables
// before a new window is built.
TEST_F(AgendaDemo, EachUserIsOfferedTheAgendasTheirRightsAllow) {
    const struct {
        const char* usuario;
        const char* senha;
        const char* grupo;
        bool medico;
        std::vector<std::string> offered;
    } cases[] = {
        {"recepcao", "recepcao", "RECEPCAO", false, {"DRJOAO", "DRAANA", "CLINICA1", "EXAMES"}},
        {"drjoao", "joao", "MEDICOS", true, {"DRJOAO", "DRAANA", "RETORNO"}},
        {"drpedro", "pedro", "MEDICOS", true, {"DRAANA", "DRPEDRO", "RETORNO"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.usuario);
        Login(c.usuario, c.senha, c.grupo, c.medico);
        TfrmAgenda& f = Janela();
        EXPECT_EQ(f.cmAgendaAtualItems, c.offered);
        ASSERT_GE(f.cmAgendaAtualIndex, 0);
        // A doctor whose own agenda is offered starts on it, as drpedro starts on DRPEDRO, the
        // second in his list; the others start on the first agenda offered.
        EXPECT_EQ(f.cmAgendaAtualItems[static_cast<std::size_t>(f.cmAgendaAtualIndex)],
                  c.usuario == std::string("drpedro") ? "DRPEDRO" : c.offered.front());
    }
    // The streamed text is built only when the check fails, so front() is read only when a message
    // exists.
    EXPECT_TRUE(ui_.messages.empty()) << Cp1252ToUtf8(ui_.messages.front().text);
}

TEST_F(AgendaDemo, AReceptionistSeesTodaysSlotsWithEveryKindOfRowAndOpensAPatientFromOne) {
    Login("recepcao", "recepcao", "RECEPCAO", false);
    TfrmAgenda& f = Janela();
    ASSERT_TRUE(ui_.messages.empty()) << Cp1252ToUtf8(ui_.messages.front().text);
    EXPECT_EQ(f.statDia, "quarta-feira , 04 de mar\xE7o de 2026");
    ASSERT_GT(f.tbAgenda.recordCount(), 10u);

    const auto& rows = f.gridAgenda.rows();
    std::vector<std::string> labels;
    std::set<int> images;
    // Row 0 is the grid's header, so labels start at the first data row.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        labels.push_back(rows[i].label());
        images.insert(rows[i].image);
        EXPECT_FALSE(rows[i].hidden);
    }
    // Untimed rows on top, the afternoon's above the morning's, then the slots in order with the
    // appointments before, between and after them.
    const auto firstTimed = std::find(labels.begin(), labels.end(), "07:00");
    ASSERT_NE(firstTimed, labels.end());
    // The first timed row must have a row before it, or the step back below would leave the list.
    ASSERT_NE(firstTimed, labels.begin());
    EXPECT_EQ(labels.front(), "TARDE");
    EXPECT_EQ(*(firstTimed - 1), "MANHA");
    EXPECT_TRUE(std::is_sorted(firstTimed, labels.end()));
    const auto oitoEDez = std::find(labels.begin(), labels.end(), "08:10");
    ASSERT_NE(oitoEDez, labels.end());
    EXPECT_EQ(*(oitoEDez - 1), "08:00");
    EXPECT_EQ(*(oitoEDez + 1), "08:30");
    EXPECT_EQ(labels.back(), "19:00");
    EXPECT_EQ(images, (std::set<int>{kNoImage, 0, 1, 2, 3, 4, 5}));

    // The morning: no request, only its own slots and appointments.
    const int waits = ui_.waitsShown; // every remote call shows the wait cursor
    // Period 1 is the morning; the switch must reuse the loaded day, which the unchanged
    // waitsShown proves.
    f.tabPeriodo = 1;
    f.tabPeriodoChange();
    EXPECT_EQ(ui_.waitsShown, waits);
    EXPECT_EQ(f.gridAgenda.rows()[1].label(), "08:00");
    EXPECT_EQ(f.gridAgenda.rows().back().label(), "12:00");

    // A patient with a record, opened from its row.
    std::size_t row = 0;
    // The loop stops at the first row with a record; row stays 0, the header, when no row has one.
    for (std::size_t i = 1; i < f.gridAgenda.rows().size() && row == 0; ++i)
        if (f.gridAgenda.rows()[i].cells[DaySlotGrid::Ficha] == "S") row = i;
    ASSERT_NE(row, 0u);
    f.gridAgendaRow = row;
    f.acMostraPacienteExecute();
    ASSERT_TRUE(ui_.messages.empty()) << Cp1252ToUtf8(ui_.messages.front().text);
    EXPECT_TRUE(paciente_.panelPacienteVisible);
    // The patient cell holds the name, a CR LF and the note, so only the text before '\r' is
    // compared.
    const std::string& paciente = f.gridAgenda.rows()[row].cells[DaySlotGrid::Paciente];
    // The agenda keeps the name cut to its field.
    EXPECT_TRUE(paciente_.tbPacienteAtual.fieldByName("Nome").asString().starts_with(
        paciente.substr(0, paciente.find('\r'))));
    // The agenda table is left on the opened row's appointment, so both patient codes must agree.
    EXPECT_EQ(paciente_.tbPacienteAtual.fieldByName("CodPaciente").asInteger(),
              f.tbAgenda.fieldByName("CodPaciente").asInteger());
}

} // namespace
} // namespace orvalis

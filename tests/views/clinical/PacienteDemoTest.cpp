// The patient window against the generated demo office, through the running relay service.
#include "core/Cp1252.h"
#include "core/Fonema.h"
#include "support/GeneratedDemoOffice.h"
#include "support/ScriptedUi.h"
#include "views/clinical/TfrmPaciente.h"

#include <gtest/gtest.h>

namespace orvalis {
namespace {

class PacienteDemo : public ::testing::Test {
protected:
    testing::GeneratedDemoOffice office_;
    testing::ScriptedUi ui_;
    LoginState login_;
    TdmArquivo dm_{ui_, login_, std::make_unique<ServicosSoap>(RelayEndpoint{.url = office_.url()})};
};

TEST_F(PacienteDemo, ANameSearchFindsTheSpellingsOfTheNameAndOpensARecordWithItsVisits) {
    const ClasseCliente answer =
        dm_.servicos().ConsumidorEfetuarLogin("DEMO", "admin", "admin", "Windows", "9617", 20);
    ASSERT_EQ(answer.StatusRetorno, 0) << answer.MsgRetorno;
    login_.Logado = true;
    login_.NS = "DEMO";
    login_.Usuario = "ADMIN";
    login_.Administrador = true;
    ASSERT_TRUE(dm_.CarregarTabelas(1));

    TfrmPaciente f(dm_, ui_);
    f.FormCreate();
    f.edPesquisaPaciente = "Tais";
    f.btnPesquisarClick();
    ASSERT_TRUE(ui_.messages.empty()) << Cp1252ToUtf8(ui_.messages.front().text);
    ASSERT_GT(f.tbPaciente.recordCount(), 0u);
    bool thais = false;
    for (f.tbPaciente.first(); !f.tbPaciente.eof(); f.tbPaciente.next()) {
        const std::string nome = f.tbPaciente.fieldByName("Nome").asString();
        EXPECT_TRUE(GerarFonetica(nome).starts_with(GerarFonetica("Tais"))) << Cp1252ToUtf8(nome);
        thais = thais || nome.starts_with("Tha\xEDs");
    }
    EXPECT_TRUE(thais);

    f.tbPaciente.first();
    f.btnBuscarPacienteClick();
    ASSERT_TRUE(f.panelPacienteVisible);
    EXPECT_EQ(f.tbPacienteAtual.fieldByName("CodPaciente").asInteger(),
              f.tbPaciente.fieldByName("CodPaciente").asInteger());
    EXPECT_EQ(f.FotoPaciente.has_value(), f.tbPacienteAtual.fieldByName("TemFoto").asString() == "S");
    f.cmVisitaClick();
    EXPECT_TRUE(f.visitaCarregada);
    EXPECT_TRUE(ui_.messages.empty()) << Cp1252ToUtf8(ui_.messages.front().text);
}

} // namespace
} // namespace orvalis

// The patient window against the generated demo office, through the running relay service.
#include "DemoOfficeServer.h"
#include "OfficeDatabase.h"
#include "OfficeGenerator.h"
#include "RelayService.h"
#include "core/Cp1252.h"
#include "core/Fonema.h"
#include "support/ScriptedUi.h"
#include "views/clinical/TfrmPaciente.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace orvalis {
namespace {

class PacienteDemo : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        path_ = (std::filesystem::temp_directory_path() /
                 ("orvalis-paciente-" + std::to_string(::getpid()) + ".db"))
                    .string();
        std::filesystem::remove(path_);
        demo::CreateOfficeDatabase(path_, {.seed = 1, .today = ParseDate("04/03/2026"), .scale = 1});
    }
    static void TearDownTestSuite() { std::filesystem::remove(path_); }

    PacienteDemo()
        : database_(path_), service_(database_, {.today = ParseDate("04/03/2026")}),
          server_(service_, {.port = 0, .threads = 2}), thread_([this] { server_.run(); }),
          dm_(ui_, login_, std::make_unique<ServicosSoap>(RelayEndpoint{.url = WaitForUrl()})) {}
    ~PacienteDemo() override {
        server_.stop();
        thread_.join();
    }
    std::string WaitForUrl() {
        for (int i = 0; i < 5000 && !server_.running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return server_.url();
    }

    static std::string path_;
    demo::OfficeDatabase database_;
    demo::RelayService service_;
    demo::DemoOfficeServer server_;
    std::thread thread_;
    testing::ScriptedUi ui_;
    LoginState login_;
    TdmArquivo dm_;
};

std::string PacienteDemo::path_;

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

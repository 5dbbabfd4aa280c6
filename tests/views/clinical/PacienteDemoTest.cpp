// The patient window against the generated demo office, through the running relay service.
#include "core/Cp1252.h"
#include "core/Fonema.h"
#include "core/Text.h"
#include "support/GeneratedDemoOffice.h"
#include "support/ScriptedUi.h"
#include "views/clinical/TfrmPaciente.h"

#include <gtest/gtest.h>

namespace orvalis {
namespace {

class PacienteDemo : public ::testing::Test {
protected:
    // Logs in through the relay and fills the login state. It then calls CarregarTabelas(1), which
    // must succeed for the helper to pass.
    void Entrar(const char* usuario, const char* senha) {
        const ClasseCliente answer =
            dm_.servicos().ConsumidorEfetuarLogin("DEMO", usuario, senha, "Windows", "9617", 20);
        ASSERT_EQ(answer.StatusRetorno, 0) << answer.MsgRetorno;
        login_.Logado = true;
        login_.NS = "DEMO";
        login_.Usuario = usuario;
        ASSERT_TRUE(dm_.CarregarTabelas(1));
    }
    // The first patient whose history holds an entry of this form.
    int PacienteCom(const std::string& formato) {
        // Queries the history for entries whose Atributo is '@' followed by the form name, quoted
        // with SqlLiteral. It returns the first CodPaciente, or 0 after recording a failure when
        // there is none.
        Table* found = dm_.LoadResultTable(
            "SQL", "Select CodPaciente from historico where Atributo=" + SqlLiteral("@" + formato), "",
            nullptr, true, true);
        EXPECT_TRUE(found && !found->isEmpty()) << formato;
        if (!found || found->isEmpty()) return 0;
        found->first();
        return static_cast<int>(found->field(0).asInteger());
    }
    // Selects the patient's entry of this form; false when there is none.
    static bool Selecionar(TfrmPaciente& f, const std::string& formato) {
        return f.tbCabecalho.locate("Titulo", formato);
    }
    // Returns the index of the attribute grid row whose Atributo cell equals the title exactly, or
    // -1.
    static int Linha(const TfrmPaciente& f, const std::string& titulo) {
        for (std::size_t i = 0; i < f.gridAtributo.rows.size(); ++i)
            if (f.gridAtributo.rows[i].cells[AttributeSheet::Atributo] == titulo) return static_cast<int>(i);
        return -1;
    }

    // Declared before dm_, so the office URL, ui_ and login_ exist when dm_ is built.
    testing::GeneratedDemoOffice office_;
    testing::ScriptedUi ui_;
    LoginState login_;
    TdmArquivo dm_{ui_, login_, std::make_unique<ServicosSoap>(RelayEndpoint{.url = office_.url()})};
};

TEST_F(PacienteDemo, ANameSearchFindsTheSpellingsOfTheNameAndOpensARecordWithItsVisits) {
    Entrar("ADMIN", "admin");
    login_.Administrador = true;

    TfrmPaciente f(dm_, ui_);
    f.FormCreate();
    // The search goes by phonetic code. Every result's code must start with that of 'Tais', and at
    // least one result must begin with the other spelling given in the literal below.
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

    // Opens the first result. Its photo is loaded exactly when TemFoto is 'S', and the visits then
    // load without any message.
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

namespace orvalis {
namespace {

TEST_F(PacienteDemo, ADoctorReadsAHistoryWithATableAnAttachedTextAndAnImageSeries) {
    Entrar("DRJOAO", "joao");
    login_.Medico = true;
    TfrmPaciente f(dm_, ui_);
    f.FormCreate();
    ASSERT_TRUE(f.cmHistoricoEnabled);
    std::vector<std::pair<int, int>> seen;
    // Takes the place of the image viewer. Each picture must be 160 wide, and answering Proxima
    // moves on, so the series should show places 1 to count once each, in order.
    f.mostrarImagemAnexa = [&seen](const Picture& picture, int place, int count) {
        EXPECT_EQ(picture.width, 160);
        seen.emplace_back(place, count);
        return TfrmPaciente::ResultadoImagem::Proxima;
    };
    std::vector<std::string> texts;
    // Collects the texts the attachment viewer is asked to show.
    f.textoAnexoViewer = [&texts](const std::string&, const std::string& text) { texts.push_back(text); };

    f.MostrarPaciente(PacienteCom("Exames laboratoriais"));
    f.cmHistoricoClick();
    ASSERT_TRUE(f.historicoCarregado);
    ASSERT_TRUE(Selecionar(f, "Exames laboratoriais"));
    const int resultados = Linha(f, "Resultados");
    ASSERT_GT(resultados, 0);
    const auto& table = f.gridAtributo.rows[static_cast<std::size_t>(resultados)].table;
    ASSERT_TRUE(table);
    // Three columns of 120, 90 and 90 pixels, plus 2 per column, and five rows.
    EXPECT_EQ(table->width, 120 + 90 + 90 + 3 * 2);
    EXPECT_EQ(table->rows.size(), 5u);

    f.gridAtributo.selectedRow = Linha(f, "Laudo");
    f.gridAtributoDblClickCell();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("Laudo laboratorial"), std::string::npos) << texts[0];

    f.MostrarPaciente(PacienteCom("Ultrassonografia"));
    f.cmHistoricoClick();
    ASSERT_TRUE(Selecionar(f, "Ultrassonografia"));
    const int imagens = Linha(f, "Imagens");
    ASSERT_GT(imagens, 0);
    EXPECT_EQ(f.gridAtributo.rows[static_cast<std::size_t>(imagens)].mark, AttributeSheet::Mark::Imagens);
    f.gridAtributo.selectedRow = imagens;
    f.gridAtributoDblClickCell();
    ASSERT_FALSE(seen.empty());
    const int count = seen.front().second;
    for (int place = 1; place <= count; ++place)
        EXPECT_EQ(seen[static_cast<std::size_t>(place - 1)], std::make_pair(place, count));
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(count));

    // The title keeps its leading space because Linha compares exactly. The text is RTF, so the
    // searched word carries its escaped character as written.
    f.gridAtributo.selectedRow = Linha(f, " Laudo e imagens");
    f.gridAtributoDblClickCell();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[1].find("Ves\\'edcula"), std::string::npos) << texts[1];
    EXPECT_TRUE(ui_.messages.empty()) << Cp1252ToUtf8(ui_.messages.front().text);
}

} // namespace
} // namespace orvalis

// The medication dictionary against the generated demo office, through the running relay service.
#include "core/Cp1252.h"
#include "core/Text.h"
#include "support/GeneratedDemoOffice.h"
#include "support/ScriptedUi.h"
#include "views/clinical/TfrmMedicamento.h"

#include <gtest/gtest.h>

namespace orvalis {
namespace {

class MedicamentoDemo : public ::testing::Test {
protected:
    // Logs in through the relay's own login call and fails the helper on a non-zero status. It
    // then fills the login state by hand with the values the windows read.
    void Entrar(const char* usuario, const char* senha, bool medico) {
        const ClasseCliente answer =
            dm_.servicos().ConsumidorEfetuarLogin("DEMO", usuario, senha, "Windows", "9617", 20);
        ASSERT_EQ(answer.StatusRetorno, 0) << answer.MsgRetorno;
        login_.Logado = true;
        login_.NS = "DEMO";
        login_.Usuario = usuario;
        login_.Medico = medico;
    }
    // Counts the non-blank brand fields over all records, which is how many rows the brand view
    // should hold.
    static int Comerciais(Table& t) {
        int count = 0;
        for (t.first(); !t.eof(); t.next())
            for (const char* f : {"NomeComercial1", "NomeComercial2", "NomeComercial3"})
                if (!TrimText(t.fieldByName(f).asString()).empty()) ++count;
        return count;
    }

    // Members are built in declaration order: the demo office must exist before dm_ asks for its
    // URL, and ui_ and login_ before dm_ takes them.
    testing::GeneratedDemoOffice office_;
    testing::ScriptedUi ui_;
    LoginState login_;
    TdmArquivo dm_{ui_, login_, std::make_unique<ServicosSoap>(RelayEndpoint{.url = office_.url()})};
};

TEST_F(MedicamentoDemo, TheOfficeListIsFilteredSearchedAndListedByBrand) {
    Entrar("ADMIN", "admin", false);
    TfrmMedicamento f(dm_);
    f.FormCreate();
    // The message is only streamed when the assertion fails, so front() is read only on a
    // non-empty list.
    ASSERT_TRUE(ui_.messages.empty()) << Cp1252ToUtf8(ui_.messages.front().text);
    const std::size_t todos = f.tbMedicamento.recordCount();
    ASSERT_GT(todos, 10u);
    ASSERT_GT(f.cbTipoMedicamentoItems.size(), 3u);
    EXPECT_EQ(f.cbTipoMedicamentoItems.front(), "<TODOS>");

    // Each type of the chooser keeps a part of the list, and together they cover it.
    std::size_t soma = 0;
    for (std::size_t i = 1; i < f.cbTipoMedicamentoItems.size(); ++i) {
        SCOPED_TRACE(Cp1252ToUtf8(f.cbTipoMedicamentoItems[i]));
        f.cbTipoMedicamentoIndex = static_cast<int>(i);
        f.cbTipoMedicamentoChange();
        EXPECT_GT(f.tbMedicamento.recordCount(), 0u);
        EXPECT_LT(f.tbMedicamento.recordCount(), todos);
        soma += f.tbMedicamento.recordCount();
    }
    // The sum matching the whole list means each medication falls under exactly one listed type.
    EXPECT_EQ(soma, todos);

    f.cbTipoMedicamentoIndex = 0;
    f.cbTipoMedicamentoChange();
    f.edMedicamento = "amox";
    f.edMedicamentoCurChange();
    EXPECT_EQ(f.tbMedicamento.fieldByName("NomeMedicamento").asString(), "Amoxicilina");
    for (const std::string& memo : f.MemosInfo)
        EXPECT_FALSE(memo.empty());
    EXPECT_TRUE(f.tbMedicamento.fieldByName("Descricao").asString().starts_with("{\\rtf"));
    EXPECT_EQ(f.tbMedicamento.fieldByName("TipoUsoStr").asString(), "ORAL");

    f.tabNomes = TfrmMedicamento::NomesComerciais;
    f.tabNomesChange();
    // The brand view holds one row per non-blank brand, counted over the unfiltered principal
    // table.
    EXPECT_EQ(static_cast<int>(f.tbMedicamento.recordCount()), Comerciais(f.tbMedicamentoPrincipal));
    EXPECT_TRUE(f.tbMedicamento.locate("NomeMedicamento", "Velamox"));
    EXPECT_EQ(f.MemosInfo[4], "Caixa com 20 comprimidos; suspens\xE3o oral de 100 mL.");
}

TEST_F(MedicamentoDemo, ADoctorReadsTheirOwnList) {
    Entrar("DRJOAO", "joao", true);
    TfrmMedicamento f(dm_);
    f.FormCreate();
    ASSERT_TRUE(ui_.messages.empty()) << Cp1252ToUtf8(ui_.messages.front().text);
    ASSERT_FALSE(f.tbMedicamento.isEmpty());
    // Starts from the record FormCreate leaves current, and checks that every row belongs to this
    // doctor's list.
    for (Table& t = f.tbMedicamento; !t.eof(); t.next())
        EXPECT_EQ(t.fieldByName("Outros").asString(), "Lista de DRJOAO");
    f.tbMedicamento.first();
    for (const std::string& memo : f.MemosInfo)
        EXPECT_FALSE(memo.empty());
}

} // namespace
} // namespace orvalis

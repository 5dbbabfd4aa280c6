// The medication dictionary on a scripted relay: a doctor's own list of five medications, one type
// stored in two spellings, brands, information rows and a route code of every kind.
#include "core/Cp1252.h"
#include "support/FakeRelay.h"
#include "support/ScriptedUi.h"
#include "views/clinical/TfrmMedicamento.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace orvalis {
namespace {

using testing::FakeRelay;
using testing::ScriptedUi;
using Answer = FakeRelay::Answer;

// Builds a relay answer from the header line of field descriptions and one CRLF-separated line per
// row. The text is converted from Cp1252 to UTF-8 for the byte-array field.
Answer Rows(const std::string& header, const std::vector<std::string>& rows) {
    std::string text = header;
    for (const auto& row : rows)
        text += "\r\n" + row;
    return {.resultadoByteArray = Cp1252ToUtf8(text)};
}

// Fields are 'name,type,size' joined by '|'. Fabricante is a column the window does not declare,
// so the load must drop it.
const std::string kCabecalhoMedicamento =
    "CodMedicamento,SMALLINT,0|NomeMedicamento,STRING,50|TipoMedicamento,STRING,30|NomeComercial1,STRING,50|"
    "NomeComercial2,STRING,50|NomeComercial3,STRING,50|DoseKg,STRING,80|TipoUso,SMALLINT,0|Outros,STRING,24|"
    "Descricao,MEMO,0|Fabricante,STRING,30";

class Medicamento : public ::testing::Test {
protected:
    // The FakeRelay becomes ServicosSoap's transport, so its raw pointer is taken before the move
    // and stays valid while dm owns it. The handler reads the answer members at request time, so a
    // test may change them before opening the window. Any other command fails the test and answers
    // with a transport failure.
    Medicamento() {
        auto transport = std::make_unique<FakeRelay>();
        relay = transport.get();
        login.NS = "AB123";
        login.Usuario = "ANA";
        dm = std::make_unique<TdmArquivo>(
            ui, login, std::make_unique<ServicosSoap>(RelayEndpoint{}, std::move(transport)));
        relay->handler = [this](const FakeRelay::Request& r) -> Answer {
            if (r.comando.starts_with("Select * from Medicamento")) return medicamentos;
            if (r.comando.starts_with("Select * from InfoMedicamento")) return informacoes;
            ADD_FAILURE() << "unexpected request " << r.comando;
            return {.transportFailure = true};
        };
    }

    // Each call opens a new window, replacing the previous one; FormCreate issues the loading
    // requests.
    TfrmMedicamento& Janela() {
        form = std::make_unique<TfrmMedicamento>(*dm);
        form->FormCreate();
        return *form;
    }
    // The names of the list, in its order, and the current one.
    std::vector<std::string> Nomes() {
        std::vector<std::string> out;
        Table& t = form->tbMedicamento;
        // The record number is saved here and restored at the end, so listing does not move the
        // current medication the caller checks next.
        const std::size_t atual = t.recNo();
        for (t.first(); !t.eof(); t.next())
            out.push_back(t.fieldByName("NomeMedicamento").asString());
        t.moveTo(atual);
        return out;
    }
    std::string Atual() { return form->tbMedicamento.fieldByName("NomeMedicamento").asString(); }
    // Selects the chooser entry by its text and fires the change handler. An entry that is not
    // listed fails the helper.
    void Escolher(const std::string& tipo) {
        const auto& items = form->cbTipoMedicamentoItems;
        const auto it = std::find(items.begin(), items.end(), tipo);
        ASSERT_NE(it, items.end()) << tipo;
        form->cbTipoMedicamentoIndex = static_cast<int>(it - items.begin());
        form->cbTipoMedicamentoChange();
    }
    void Digitar(const std::string& texto) {
        form->edMedicamento = texto;
        form->edMedicamentoCurChange();
    }

    ScriptedUi ui;
    LoginState login;
    FakeRelay* relay = nullptr;
    std::unique_ptr<TdmArquivo> dm;
    std::unique_ptr<TfrmMedicamento> form;
    // Five medications in no order. One type is spelled in mixed case and in capitals, one type is
    // all blanks, one brand is a single space, one route code is 99, and Fabricante is a column
    // the window does not keep.
    Answer medicamentos =
        Rows(kCabecalhoMedicamento,
             {"2|azitromicina|Antibi\xF3tico|Zitromax|||10 mg/kg/dia|4|||Bayer",
              "1|Amoxicilina|ANTIBI\xD3TICO|Amoxil|Novocilin|Velamox|50 mg/kg/dia|4|Uso "
              "pedi\xE1trico|{\\rtf1\\ansi Tomar de 8/8h}|EMS",
              "3|Dipirona|Analg\xE9sico|Novalgina|||10-15 mg/kg|1|||",
              "4|Amiodarona|Antiarr\xEDtmico||||200 mg|14|||", "5|Zinco|  | |||1 comprimido|99|||"});
    // Information rows are keyed by medication and Tipo. Tipo 4 appears twice for Amoxicilina,
    // Tipo 7 lies beyond the five memos, and '<CR>' stands for a line break in the text.
    Answer informacoes = Rows("CodMedicamento,INTEGER,0|Tipo,INTEGER,0|Descricao,MEMO,0",
                              {"1|0|Amoxicilina tri-hidratada", "1|4|Caixa com 20", "3|2|Dor e febre",
                               "1|4|Frasco de 100 mL", "1|7|Nota sem lugar", "1|3|Alergia<CR>a penicilinas"});
};

TEST_F(Medicamento, ADoctorReadsTheTablesOfTheirOwnCode) {
    struct Case {
        bool medico;
        std::string usuario;
        std::string sufixo;
    };
    // A doctor reads tables suffixed with '_' and the user name in capitals, whatever its case;
    // anyone else reads the plain tables. Each window issues exactly two selects, medications
    // first.
    for (const Case& c : {Case{false, "ANA", ""}, Case{true, "ANA", "_ANA"}, Case{true, "ana", "_ANA"}}) {
        SCOPED_TRACE(c.usuario + (c.medico ? " medico" : ""));
        login.Medico = c.medico;
        login.Usuario = c.usuario;
        relay->requests.clear();
        Janela();
        ASSERT_EQ(relay->requests.size(), 2u);
        EXPECT_EQ(relay->requests[0].comando, "Select * from Medicamento" + c.sufixo);
        EXPECT_EQ(relay->requests[1].comando, "Select * from InfoMedicamento" + c.sufixo);
    }
    // Declared fields only: a column the window does not know is not kept.
    EXPECT_EQ(form->tbMedicamentoPrincipal.findField("Fabricante"), nullptr);
    EXPECT_EQ(form->tbMedicamentoPrincipal.recordCount(), 5u);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Medicamento, TheTypeChooserListsEachTypeOnceAsFirstSpelledSorted) {
    TfrmMedicamento& f = Janela();
    EXPECT_EQ(f.cbTipoMedicamentoItems,
              (std::vector<std::string>{"<TODOS>", "Analg\xE9sico", "Antiarr\xEDtmico", "Antibi\xF3tico"}));
    EXPECT_EQ(f.cbTipoMedicamentoIndex, 0);
    EXPECT_FALSE(f.tbMedicamento.filtered());
    EXPECT_EQ(Nomes(),
              (std::vector<std::string>{"Amiodarona", "Amoxicilina", "azitromicina", "Dipirona", "Zinco"}));
}

TEST_F(Medicamento, ATypeKeepsItsMedicationsInEitherLetterCaseAndEmptiesTheSearch) {
    TfrmMedicamento& f = Janela();
    // The search text is set first, to show that choosing a type empties it.
    Digitar("Di");
    Escolher("Antibi\xF3tico");
    EXPECT_EQ(f.edMedicamento, "");
    // Both spellings of the type match, and the current record moves to the first one kept.
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"Amoxicilina", "azitromicina"}));
    EXPECT_EQ(Atual(), "Amoxicilina");
    Escolher("Analg\xE9sico");
    EXPECT_EQ(Nomes(), std::vector<std::string>{"Dipirona"});
    Escolher("<TODOS>");
    EXPECT_EQ(f.tbMedicamento.recordCount(), 5u);
}

TEST_F(Medicamento, TypingFindsTheFirstNameAndRefusesACharacterThatLeavesNone) {
    struct Case {
        std::string typed;
        std::string kept;
        std::string current;
    };
    // Cases run in order on one window. A search is a case-insensitive prefix of a name. Text that
    // matches nothing is cut to its longest matching prefix, and the current record moves to the
    // first match. 'q' matches nothing at all, so the text empties and Dipirona, current from the
    // case before, stays.
    const std::vector<Case> cases = {
        {"a", "a", "Amiodarona"},
        {"amo", "amo", "Amoxicilina"},
        {"amoz", "amo", "Amoxicilina"},
        {"AZI", "AZI", "azitromicina"},
        {"Dxyz", "D", "Dipirona"},
        {"q", "", "Dipirona"},
        {"Dipirona 500", "Dipirona", "Dipirona"},
    };
    TfrmMedicamento& f = Janela();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Digitar(c.typed);
        EXPECT_EQ(f.edMedicamento, c.kept);
        EXPECT_EQ(Atual(), c.current);
    }
    // Within the type filter only.
    Escolher("Antibi\xF3tico");
    // Under the type filter 'Di' matches no antibiotic, so it is emptied, while 'az' still finds
    // azitromicina.
    Digitar("Di");
    EXPECT_EQ(f.edMedicamento, "");
    Digitar("az");
    EXPECT_EQ(Atual(), "azitromicina");
}

TEST_F(Medicamento, CommercialNamesListAMedicationOncePerNameWithItsDetails) {
    TfrmMedicamento& f = Janela();
    f.tabNomes = TfrmMedicamento::NomesComerciais;
    f.tabNomesChange();
    // One row per non-blank brand, sorted. Amiodarona has no brands, and Zinco's single-space
    // brand does not count.
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"Amoxil", "Novalgina", "Novocilin", "Velamox", "Zitromax"}));
    // Each of Amoxicilina's three brands carries the generic's code, fields, route name and
    // information memos.
    for (const char* marca : {"Amoxil", "Novocilin", "Velamox"}) {
        SCOPED_TRACE(marca);
        ASSERT_TRUE(f.tbMedicamento.locate("NomeMedicamento", marca));
        EXPECT_EQ(f.tbMedicamento.fieldByName("CodMedicamento").asInteger(), 1);
        EXPECT_EQ(f.tbMedicamento.fieldByName("NomeComercial1").asString(), "Amoxil");
        EXPECT_EQ(f.tbMedicamento.fieldByName("DoseKg").asString(), "50 mg/kg/dia");
        EXPECT_EQ(f.tbMedicamento.fieldByName("TipoUsoStr").asString(), "ORAL");
        EXPECT_EQ(f.MemosInfo[0], "Amoxicilina tri-hidratada");
    }
    // The type filter holds in both views, and the generic names come back once each.
    Escolher("Antibi\xF3tico");
    // The filter holds in the brand view. Back in the generic view, each antibiotic appears once,
    // though Amoxicilina has three brands.
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"Amoxil", "Novocilin", "Velamox", "Zitromax"}));
    f.tabNomes = TfrmMedicamento::Padrao;
    f.tabNomesChange();
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"Amoxicilina", "azitromicina"}));
    Escolher("<TODOS>");
    EXPECT_EQ(f.tbMedicamento.recordCount(), 5u);
}

TEST_F(Medicamento, TheInformationMemosFollowTheCurrentMedication) {
    TfrmMedicamento& f = Janela();
    Digitar("Amox");
    // Memos are indexed by Tipo. The later of the two Tipo 4 rows is shown, Tipo 7 has no memo,
    // and '<CR>' becomes a newline.
    EXPECT_EQ(f.MemosInfo, (std::array<std::string, 5>{"Amoxicilina tri-hidratada", "", "",
                                                       "Alergia\na penicilinas", "Frasco de 100 mL"}));
    EXPECT_EQ(f.tbMedicamento.fieldByName("Descricao").asString(), "{\\rtf1\\ansi Tomar de 8/8h}");
    // Moved by the grid rather than the search: the memos follow as well.
    ASSERT_TRUE(f.tbMedicamento.locate("NomeMedicamento", "azitromicina"));
    // azitromicina has no information rows, so every memo is empty.
    EXPECT_EQ(f.MemosInfo, (std::array<std::string, 5>{}));
    ASSERT_TRUE(f.tbMedicamento.locate("NomeMedicamento", "Dipirona"));
    EXPECT_EQ(f.MemosInfo, (std::array<std::string, 5>{"", "", "Dor e febre", "", ""}));
    // A filter that leaves nothing empties them.
    f.tbMedicamento.setFilterRecord([](Table&) { return false; });
    f.tbMedicamento.setFiltered(true);
    EXPECT_EQ(f.MemosInfo, (std::array<std::string, 5>{}));
}

TEST_F(Medicamento, RouteNames) {
    struct Case {
        std::int64_t code;
        std::string name;
    };
    // Codes map to route names; 17 and -1 have no name and give an empty string.
    for (const Case& c : {Case{0, "EXTERNO"}, Case{2, "T\xD3PICO"}, Case{11, "SUBCUT\xC2NEO PROFUNDO"},
                          Case{14, "INTRAVENOSO"}, Case{16, "INALAT\xD3RIO"}, Case{17, ""}, Case{-1, ""}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(TfrmMedicamento::TipoUsoStr(c.code), c.name);
    }
    TfrmMedicamento& f = Janela();
    // The computed column TipoUsoStr uses the same mapping: Zinco's code 99 gives an empty text
    // and Amiodarona's 14 gives INTRAVENOSO.
    ASSERT_TRUE(f.tbMedicamento.locate("NomeMedicamento", "Zinco"));
    EXPECT_EQ(f.tbMedicamento.fieldByName("TipoUsoStr").asString(), "");
    ASSERT_TRUE(f.tbMedicamento.locate("NomeMedicamento", "Amiodarona"));
    EXPECT_EQ(f.tbMedicamento.fieldByName("TipoUsoStr").asString(), "INTRAVENOSO");
    EXPECT_EQ(f.tbMedicamento.fieldByName("TipoUsoStr").def().label, "Uso");
}

TEST_F(Medicamento, AFailedLoadIsReportedAndLeavesAnEmptyUsableWindow) {
    // Only the medication answer is replaced with a transport failure.
    medicamentos = {.transportFailure = true};
    TfrmMedicamento& f = Janela();
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_TRUE(ui.messages.front().text.starts_with("Erro ao acessar servidor: "))
        << ui.messages.front().text;
    EXPECT_EQ(f.cbTipoMedicamentoItems, std::vector<std::string>{"<TODOS>"});
    EXPECT_TRUE(f.tbMedicamento.isEmpty());
    Digitar("amo");
    EXPECT_EQ(f.edMedicamento, "");
    f.tabNomes = TfrmMedicamento::NomesComerciais;
    f.tabNomesChange();
    EXPECT_TRUE(f.tbMedicamento.isEmpty());
    EXPECT_EQ(f.MemosInfo, (std::array<std::string, 5>{}));
}

} // namespace
} // namespace orvalis

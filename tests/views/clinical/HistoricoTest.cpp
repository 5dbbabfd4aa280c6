/*
 * Tests the patient window's history view, built on the Paciente fixture with its relay, answers,
 * messages and shown texts. Each history request returns a fixed list of entry and attribute rows.
 * `cmHistoricoClick` loads entries into `tbCabecalho`, and the current entry's attributes fill the
 * sheet `gridAtributo`. Double-clicking a sheet row asks the server for an attached text, or
 * fetches images one at a time through the `mostrarImagemAnexa` callback, which `Visualizador`
 * scripts. The tests check sorting, sheet contents, reload rules, attachment requests and how
 * image viewing ends.
 */
#include "DemoRandom.h"
#include "PacienteFixture.h"
#include "PhotoMaker.h"
#include "views/clinical/HistoricoTables.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace orvalis {
namespace {

using Mark = AttributeSheet::Mark;
using Resultado = TfrmPaciente::ResultadoImagem;

// Maria's history: three entries (two on one day, told apart by their order character, one whose
// order character is missing), received out of order.
const std::vector<std::string> kRows = {
    "7|20250310|B|@Retorno|||",
    "7|20250310|B|Queixa|B|Dor de cabe\xE7"
    "a|",
    "7|20250310|A|@Consulta cl\xEDnica|||",
    "7|20250310|B|##Nota d'Ana|A|12x8|t",
    "7|20250310|B|Resultados|C|#GRID#1500-<PI>900><PI>600^<CR>Exame<PI>Valor<PI>Ref.<CR>Glicose<PI>98<PI>"
    "70-99<CR>*Nota<PI>sem altera\xE7\xF5"
    "es|G",
    "7|20250310|B|Receita|D|Ver receita|tI",
    "7|20250310|B|Imagens|E|Ver anexo%%US1.JPG US2.JPG US3.JPG|i",
    "7|20250310|B|Tabela falsa|F|#GRID#100<CR>a|g",
    "7|20250310|B|Uma linha|G|#GRID#1500|G",
    "7|20250310|B|#########################Fundo|H|x|",
    "7|20250310|A|Peso|A|70 kg|",
    "7|20240105||@Primeira consulta|||",
    "7|20240105||Altura|A|1,70 m|",
};

class Historico : public Paciente {
protected:
    // Each attachment name, FOTO.png included, answers with generated 40 by 30 JPEG bytes from a
    // seeded generator, so every run gets the same images.
    Historico() {
        answers[kHistorico] = orvalis::Historico(kRows);
        demo::DemoRandom random(3);
        for (const char* file : {"US1.JPG", "US2.JPG", "US3.JPG", "FOTO.png"})
            answers[file] = {.resultadoByteArray = demo::MakeScanJpeg(random, 40, 30)};
    }

    // The window with Maria's record open and its history shown.
    TfrmPaciente& ComHistorico() {
        // Requests and messages from opening and loading are cleared, so each test sees only what
        // its own actions cause.
        TfrmPaciente& f = Aberta();
        f.cmHistoricoClick();
        relay->requests.clear();
        ui.messages.clear();
        return f;
    }

    // The viewer answers with the next result of the script and records the place and count shown.
    void Visualizador(TfrmPaciente& f, std::vector<Resultado> script) {
        // The script is captured by value. The nth call returns the nth result, and any call past
        // its end returns Cancelar, so an empty script closes the viewer at once.
        f.mostrarImagemAnexa = [this, script](const Picture& picture, int place, int count) {
            EXPECT_GT(picture.width, 0);
            seen.emplace_back(place, count);
            return seen.size() <= script.size() ? script[seen.size() - 1] : Resultado::Cancelar;
        };
    }

    // Finds a sheet row by its Atributo text. A missing title fails the test and returns 0, the
    // title row.
    int Row(const TfrmPaciente& f, const std::string& title) const {
        for (std::size_t i = 0; i < f.gridAtributo.rows.size(); ++i)
            if (f.gridAtributo.rows[i].cells[AttributeSheet::Atributo] == title) return static_cast<int>(i);
        ADD_FAILURE() << "no sheet row " << title;
        return 0;
    }

    std::vector<std::pair<int, int>> seen;
};

TEST_F(Historico, EntriesAreSortedByDateAndOrderCharacterAndTheLastIsShown) {
    TfrmPaciente& f = Aberta();
    f.cmHistoricoClick();
    // The history is asked for by patient code 7 alone.
    EXPECT_EQ(Comandos(), std::vector<std::string>{kHistorico + "7"});
    EXPECT_TRUE(f.historicoCarregado);
    EXPECT_EQ(f.visao, TfrmPaciente::Visao::Historico);

    struct Entry {
        DateTime data;
        std::string titulo;
        std::int64_t posicao;
    };
    // Entries sort by date, then by order character, with the one lacking it first and at Posicao
    // 0. `tbCabecalho` is left on the third entry, the latest.
    const std::vector<Entry> expected = {{EncodeDate(2024, 1, 5), "Primeira consulta", 0},
                                         {EncodeDate(2025, 3, 10), "Consulta cl\xEDnica", 65},
                                         {EncodeDate(2025, 3, 10), "Retorno", 66}};
    ASSERT_EQ(f.tbCabecalho.recordCount(), expected.size());
    EXPECT_EQ(f.tbCabecalho.recNo(), 3u);
    f.tbCabecalho.first();
    for (const Entry& e : expected) {
        EXPECT_EQ(f.tbCabecalho.fieldByName("Data").asDateTime(), e.data);
        EXPECT_EQ(f.tbCabecalho.fieldByName("Titulo").asString(), e.titulo);
        EXPECT_EQ(f.tbCabecalho.fieldByName("Posicao").asInteger(), e.posicao);
        f.tbCabecalho.next();
    }
}

TEST_F(Historico, TheSheetShowsTheSelectedEntrysAttributesWithMarksTablesAndHiddenColumns) {
    TfrmPaciente& f = ComHistorico();
    struct Expected {
        std::string titulo;
        std::string valor;
        std::optional<Mark> mark;
        std::string flags;
        std::string imagens;
        bool table;
    };
    // The current entry is 20250310 B, its attributes ordered by their own character A to H below
    // the title row. Leading # characters become blanks, and a value splits at %% into its text
    // and the Imagens cell. Flag t gives the text mark and i the images mark. Only a G-flagged
    // #GRID# value with table rows becomes a table; a lower-case g keeps the text, with each <CR>
    // as a line break.
    const std::vector<Expected> expected = {
        {"Atributo", "Valor", Mark::Texto, "", "", false},
        {"  Nota d'Ana", "12x8", Mark::Texto, "t", "", false},
        {"Queixa",
         "Dor de cabe\xE7"
         "a",
         std::nullopt, "", "", false},
        {"Resultados", "", std::nullopt, "G", "", true},
        {"Receita", "Ver receita", Mark::Texto, "tI", "", false},
        {"Imagens", "Ver anexo", Mark::Imagens, "i", "%%US1.JPG US2.JPG US3.JPG", false},
        {"Tabela falsa", "#GRID#100\na", std::nullopt, "g", "", false},
        {"Uma linha", "", std::nullopt, "G", "", false},
        {std::string(20, ' ') + "Fundo", "x", std::nullopt, "", "", false},
    };
    const AttributeSheet& sheet = f.gridAtributo;
    ASSERT_EQ(sheet.rows.size(), expected.size());
    EXPECT_TRUE(sheet.fixedTitleRow);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].titulo);
        const AttributeSheet::Row& row = sheet.rows[i];
        EXPECT_EQ(row.cells[AttributeSheet::Atributo], expected[i].titulo);
        EXPECT_EQ(row.cells[AttributeSheet::Valor], expected[i].valor);
        EXPECT_EQ(row.mark, expected[i].mark);
        EXPECT_EQ(row.cells[AttributeSheet::Flags], expected[i].flags);
        EXPECT_EQ(row.cells[AttributeSheet::Imagens], expected[i].imagens);
        EXPECT_EQ(row.table.has_value(), expected[i].table);
        EXPECT_EQ(row.height.has_value(), expected[i].table);
    }
    // The laboratory table: 206 pixels wide, its picture 4 less; the row 8 pixels higher than the picture.
    const AttributeSheet::Row& resultados = sheet.rows[3];
    ASSERT_TRUE(resultados.table);
    EXPECT_EQ(resultados.table->width, 206);
    EXPECT_EQ(resultados.table->pictureWidth, 202);
    EXPECT_EQ(resultados.height, resultados.table->pictureHeight + 8);
}

TEST_F(Historico, SelectingAnotherEntryRebuildsTheSheetAndAnEmptyEntryLeavesOnlyTheTitles) {
    TfrmPaciente& f = ComHistorico();
    // `revision` grows with each rebuild, showing that moving to another entry rebuilds the sheet.
    const unsigned before = f.gridAtributo.revision;
    // `prior` moves to the A entry of the same day, which has only Peso.
    f.tbCabecalho.prior();
    EXPECT_GT(f.gridAtributo.revision, before);
    ASSERT_EQ(f.gridAtributo.rows.size(), 2u);
    EXPECT_EQ(f.gridAtributo.rows[1].cells[AttributeSheet::Atributo], "Peso");
    f.tbCabecalho.first();
    ASSERT_EQ(f.gridAtributo.rows.size(), 2u);
    EXPECT_EQ(f.gridAtributo.rows[1].cells[AttributeSheet::Valor], "1,70 m");

    // An entry with no attribute rows leaves only the title row, which is then not fixed.
    answers[kHistorico] = orvalis::Historico({"7|20250310|A|@Sem atributos|||"});
    f.MostrarPaciente(7);
    f.cmHistoricoClick();
    EXPECT_EQ(f.gridAtributo.rows.size(), 1u);
    EXPECT_FALSE(f.gridAtributo.fixedTitleRow);
}

TEST_F(Historico, TheHistoryIsReadOncePerRecordAndAFailedReadIsTriedAgain) {
    TfrmPaciente& f = ComHistorico();
    // Leaving for the visit view and coming back does not read the history again for the same
    // record.
    f.cmVisitaClick();
    relay->requests.clear();
    f.cmHistoricoClick();
    EXPECT_TRUE(relay->requests.empty());

    // Opening the record again forgets the history; a failed read shows the view empty, not the old rows.
    answers[kHistorico] = {.transportFailure = true};
    f.MostrarPaciente(7);
    relay->requests.clear();
    f.cmHistoricoClick();
    EXPECT_EQ(Comandos(), std::vector<std::string>{kHistorico + "7"});
    EXPECT_EQ(f.visao, TfrmPaciente::Visao::Historico);
    EXPECT_FALSE(f.historicoCarregado);
    EXPECT_TRUE(f.tbCabecalho.isEmpty());
    EXPECT_EQ(f.gridAtributo.rows.size(), 1u);
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Erro ao acessar servidor: Conex\xE3o recusada"});

    answers[kHistorico] = orvalis::Historico(kRows);
    f.cmHistoricoClick();
    EXPECT_TRUE(f.historicoCarregado);
    EXPECT_EQ(f.tbCabecalho.recordCount(), 3u);

    // A new search empties both tables and clears the loaded flag.
    f.acNovaPesquisaExecute();
    EXPECT_TRUE(f.tbCabecalho.isEmpty());
    EXPECT_TRUE(f.tbAtributo.isEmpty());
    EXPECT_FALSE(f.historicoCarregado);
}

TEST_F(Historico, ADoctorWithoutSharedRecordsReadsOnlyHisOwnRows) {
    login.Medico = true;
    login.CodMedico = 12;
    TfrmPaciente& f = Aberta();
    f.cmHistoricoClick();
    // With a doctor's login, his own code is added to the history filter.
    EXPECT_EQ(Comandos(), std::vector<std::string>{kHistorico + "7 and CodMedico=12"});
}

TEST_F(Historico, AnAttachedTextIsAskedForByDateAndTitleAsShown) {
    TfrmPaciente& f = ComHistorico();
    answers["Select * from txtPaci"] = Rows("CodPaciente,INTEGER,0|texto,MEMO,0", {"7|{\\rtf1 Press\\'e3o}"});
    // The attribute is matched as shown, leading blanks included and its quote doubled; the date
    // is sent as dd/mm/yyyy.
    f.gridAtributo.selectedRow = Row(f, "  Nota d'Ana");
    f.gridAtributoDblClickCell();
    EXPECT_EQ(Comandos(), std::vector<std::string>{"Select * from txtPaci where codpaciente=7 and "
                                                   "DataConsulta='10/03/2025' and Atributo='  Nota d''Ana'"});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].second, "{\\rtf1 Press\\'e3o}");

    // Text and images both attached: the text wins. A text that is not there shows an empty viewer.
    answers["Select * from txtPaci"] = Rows("CodPaciente,INTEGER,0|texto,MEMO,0", {});
    // Receita is flagged for both text and images. Only the text is asked for, and the image
    // viewer is never called.
    Visualizador(f, {});
    relay->requests.clear();
    f.gridAtributo.selectedRow = Row(f, "Receita");
    f.gridAtributoDblClickCell();
    EXPECT_EQ(Comandos(), std::vector<std::string>{"Select * from txtPaci where codpaciente=7 and "
                                                   "DataConsulta='10/03/2025' and Atributo='Receita'"});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].second, "");
    EXPECT_TRUE(seen.empty());
}

TEST_F(Historico, RowsWithoutAttachmentsAndTheTitleRowDoNothing) {
    TfrmPaciente& f = ComHistorico();
    Visualizador(f, {});
    // The title row, a row without attachment flags, a table row and a row past the end each do
    // nothing.
    for (const int row : {0, Row(f, "Queixa"), Row(f, "Resultados"), 99}) {
        f.gridAtributo.selectedRow = row;
        f.gridAtributoDblClickCell();
    }
    EXPECT_TRUE(relay->requests.empty());
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(seen.empty());
}

TEST_F(Historico, ImagesAreBrowsedOneByOneAndFetchedAgainEachTime) {
    TfrmPaciente& f = ComHistorico();
    // Next, next, back, close gives places 1, 2, 3, 2 of 3. Each image is fetched again even when
    // it was seen before.
    Visualizador(f, {Resultado::Proxima, Resultado::Proxima, Resultado::Anterior, Resultado::Fechar});
    f.gridAtributo.selectedRow = Row(f, "Imagens");
    f.gridAtributoDblClickCell();
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}, {2, 3}}));
    EXPECT_EQ(Comandos(), (std::vector<std::string>{"US1.JPG", "US2.JPG", "US3.JPG", "US2.JPG"}));
}

TEST_F(Historico, ImageViewingEndsOnAnUnreadableKindAFailedFetchOrAClosedViewer) {
    struct Case {
        std::string value;
        bool fetchFails;
        std::vector<std::pair<int, int>> seen;
        std::size_t messages;
    };
    // FOTO.png is fetched but never shown. A single image is shown once, until the viewer cancels.
    // A failed fetch of the first image gives one message and no viewer. Each case makes exactly
    // one request.
    const std::vector<Case> cases = {
        {"Ver%%FOTO.png", false, {}, 0},
        {"Ver%%US1.JPG", false, {{1, 1}}, 0},
        {"Ver%%US1.JPG US2.JPG", true, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        answers[kHistorico] =
            orvalis::Historico({"7|20250310|A|@Exame|||", "7|20250310|A|Foto|A|" + c.value + "|I"});
        if (c.fetchFails) answers["US1.JPG"] = {.status = 3, .resultado = "Arquivo inexistente"};
        seen.clear();
        TfrmPaciente& f = ComHistorico();
        Visualizador(f, {Resultado::Cancelar});
        // Row 1 is the Foto attribute, the first row after the title.
        f.gridAtributo.selectedRow = 1;
        f.gridAtributoDblClickCell();
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(relay->requests.size(), 1u);
        EXPECT_EQ(ui.messages.size(), c.messages);
    }
}

} // namespace
} // namespace orvalis

// A grid of every cell type written as CSV, as copied rows and as an .xlsx read back from its XML.
#include "core/DateTime.h"
#include "core/Utf8Path.h"
#include "listing/GridCsv.h"
#include "listing/GridXlsx.h"
#include "support/DebianTools.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <string>
#include <unistd.h>

namespace orvalis {
namespace {

// Two entries as a finance grid shows them, the second with no amount and a note of two lines.
GridContent Entries() {
    // The column widths given here are the ones the xlsx test compares, with Histórico widest and
    // Parcela narrowest.
    GridContent g;
    g.columns = {{"Data", 10, CellType::Date},
                 {"Hist\xF3rico", 30, CellType::Text},
                 {"Valor", 12, CellType::Money},
                 {"Parcela", 4, CellType::Integer}};
    // The second row is one day later, so the xlsx test expects A3 to be one more than A2 (46085,
    // 46086).
    const double day = EncodeDate(2026, 3, 4).days;
    // Each cell pairs its shown text with an optional value. The text is Latin-1 (\xF3, \xE7), and
    // every output below expects it as UTF-8.
    g.rows = {
        {{"04/03/2026", day}, {"Consulta; Concei\xE7\xE3o \"Dra\"", {}}, {"R$ 1.234,50", 1234.5}, {"2", 2}},
        {{"05/03/2026", day + 1}, {"Glosa\nconv\xEAnio", {}}, {"", {}}, {"", {}}}};
    return g;
}

// The second column is quoted because it holds ";" and quotes, and its quotes are doubled. Money
// is written from its value (1234,50), not from the shown "R$ 1.234,50". A cell with no value is
// left empty.
TEST(GridCsv, IsUtf8WithBomSemicolonsDayMonthYearAndDecimalCommas) {
    const std::string csv = GridCsv(Entries());
    EXPECT_EQ(csv, "\xEF\xBB\xBF"
                   "Data;Hist\xC3\xB3rico;Valor;Parcela\r\n"
                   "04/03/2026;\"Consulta; Concei\xC3\xA7\xC3\xA3o \"\"Dra\"\"\";1234,50;2\r\n"
                   "05/03/2026;\"Glosa\nconv\xC3\xAAnio\";;\r\n");
}

// The expected -1,01 from -1.005 and 1234567,89 from 1234567.891 show money kept to two decimals.
// Number cells keep only the decimals they have: 0,25 and -3.
TEST(GridCsv, MoneyKeepsTheShownRoundingAndNegativeSign) {
    GridContent g;
    g.columns = {{"Valor", 12, CellType::Money}, {"Taxa", 6, CellType::Number}};
    g.rows = {{{"", -1.005}, {"", 0.25}}, {{"", 1234567.891}, {"", -3}}};
    EXPECT_EQ(GridCsv(g), "\xEF\xBB\xBFValor;Taxa\r\n-1,01;0,25\r\n1234567,89;-3\r\n");
}

// This output uses the shown texts, has no BOM and ends lines with "\n". The line break inside a
// cell becomes a space.
TEST(GridTabText, TitlesThenRowsWithCellBreaksAsSpaces) {
    EXPECT_EQ(GridTabText(Entries()),
              "Data\tHist\xC3\xB3rico\tValor\tParcela\n"
              "04/03/2026\tConsulta; Concei\xC3\xA7\xC3\xA3o \"Dra\"\tR$ 1.234,50\t2\n"
              "05/03/2026\tGlosa conv\xC3\xAAnio\t\t\n");
}

// Each test gets a folder named by pid, which TearDown deletes with everything in it.
class GridXlsx : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("orvalis-xlsx-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // One part of the workbook, read with unzip.
    pugi::xml_document Part(const std::filesystem::path& file, const std::string& part) {
        pugi::xml_document doc;
        const QByteArray xml =
            testing::ZipPart(QString::fromStdString(Utf8FromPath(file)), QString::fromStdString(part));
        // On a failed read the test is marked failed but still returns an empty document, so later
        // checks report their own failures instead of crashing.
        EXPECT_TRUE(doc.load_buffer(xml.constData(), static_cast<std::size_t>(xml.size())))
            << part << " did not read (Debian package unzip)";
        return doc;
    }

    std::filesystem::path folder_;
};

TEST_F(GridXlsx, CellsAreTypedColumnsSizedAndTheTitleRowFrozen) {
    // A name beyond ASCII, in UTF-8 as the window hands it over.
    const std::filesystem::path file = folder_ / PathFromUtf8("lan\xC3\xA7"
                                                              "amentos.xlsx");
    // The sheet title goes in as Latin-1 with brackets. The workbook is expected to name the sheet
    // in UTF-8 with the brackets dropped.
    ASSERT_TRUE(WriteGridXlsx(Utf8FromPath(file), Entries(),
                              "Lan\xE7"
                              "amentos [mar\xE7o]"));
    const pugi::xml_document sheet = Part(file, "xl/worksheets/sheet1.xml");
    const pugi::xml_document styles = Part(file, "xl/styles.xml");
    const pugi::xml_document strings = Part(file, "xl/sharedStrings.xml");
    const pugi::xml_document workbook = Part(file, "xl/workbook.xml");
    EXPECT_STREQ(workbook.select_node("//sheet").node().attribute("name").value(), "Lan\xC3\xA7"
                                                                                   "amentos mar\xC3\xA7o");

    const auto cell = [&](const char* ref) {
        return sheet.select_node(("//c[@r='" + std::string(ref) + "']").c_str()).node();
    };
    // The number format of a cell through its style.
    const auto format = [&](const pugi::xml_node& c) -> std::string {
        const int style = c.attribute("s").as_int();
        const pugi::xml_node xf = styles.select_nodes("//cellXfs/xf")[static_cast<std::size_t>(style)].node();
        const std::string id = xf.attribute("numFmtId").value();
        return styles.select_node(("//numFmt[@numFmtId='" + id + "']").c_str())
            .node()
            .attribute("formatCode")
            .value();
    };
    // A t of "s" marks a shared string, and v is its index into the si/t list.
    const auto text = [&](const pugi::xml_node& c) -> std::string {
        if (std::string(c.attribute("t").value()) != "s") return "(not a string)";
        return strings.select_nodes("//si/t")[static_cast<std::size_t>(c.child("v").text().as_int())]
            .node()
            .text()
            .get();
    };

    EXPECT_EQ(text(cell("A1")), "Data");
    EXPECT_EQ(text(cell("B1")), "Hist\xC3\xB3rico");
    EXPECT_EQ(text(cell("D1")), "Parcela");

    struct Typed {
        const char* ref;
        double value;
        const char* format;
    };
    // Dates, money and integers must be plain numbers (no t attribute), and only their number
    // format distinguishes them.
    for (const Typed& t : {Typed{"A2", 46085, "dd/mm/yyyy"}, Typed{"A3", 46086, "dd/mm/yyyy"},
                           Typed{"C2", 1234.5, "[$R$-416] #,##0.00"}, Typed{"D2", 2, "0"}}) {
        const pugi::xml_node c = cell(t.ref);
        ASSERT_TRUE(c) << t.ref;
        EXPECT_STREQ(c.attribute("t").value(), "") << t.ref << " is written as a number";
        EXPECT_DOUBLE_EQ(c.child("v").text().as_double(), t.value) << t.ref;
        EXPECT_EQ(format(c), t.format) << t.ref;
    }
    EXPECT_EQ(text(cell("B2")), "Consulta; Concei\xC3\xA7\xC3\xA3o \"Dra\"");
    EXPECT_EQ(text(cell("B3")), "Glosa\nconv\xC3\xAAnio");
    // An empty money cell gets no c element at all.
    EXPECT_FALSE(cell("C3")) << "no amount, no cell";

    // ySplit 1 freezes the title row, and the empty xSplit means no columns are frozen.
    const pugi::xml_node pane = sheet.select_node("//pane").node();
    EXPECT_STREQ(pane.attribute("state").value(), "frozen");
    EXPECT_STREQ(pane.attribute("ySplit").value(), "1");
    EXPECT_STREQ(pane.attribute("xSplit").value(), "");
    const pugi::xpath_node_set cols = sheet.select_nodes("//cols/col");
    ASSERT_EQ(cols.size(), 4u);
    // Widths follow the grid's: the history widest, the instalment narrowest.
    const auto width = [&](std::size_t i) { return cols[i].node().attribute("width").as_double(); };
    // From the grid widths: Histórico (30) is more than twice Data (10), and Parcela (4) is
    // narrower than Data.
    EXPECT_GT(width(1), 2 * width(0));
    EXPECT_LT(width(3), width(0));
}

TEST_F(GridXlsx, AFileThatCannotBeWrittenIsFalse) {
    // The missing parent folders make the write fail, and failure is reported as false.
    EXPECT_FALSE(WriteGridXlsx((folder_ / "no" / "such" / "folder.xlsx").string(), Entries(), "Lista"));
}

} // namespace
} // namespace orvalis

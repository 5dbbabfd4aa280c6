// The printed list's layout: what the page header holds, the detail's height and columns, the values.
#include "listing/ListReport.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace orvalis {
namespace {

// Builds a one-row grid: each text is moved out of `cells`, which is taken by value, into a cell
// whose second member is left empty.
GridContent Grid(std::vector<GridColumn> columns, std::vector<std::string> cells) {
    GridContent g;
    g.columns = std::move(columns);
    std::vector<GridCell> row;
    for (std::string& text : cells)
        row.push_back({std::move(text), {}});
    g.rows.push_back(std::move(row));
    return g;
}

// True only when some text of the band is a Label whose text matches exactly; texts of other
// kinds, such as the page number, never count.
bool HasLabel(const ReportBand& band, const std::string& text) {
    return std::any_of(band.texts.begin(), band.texts.end(), [&](const ReportText& t) {
        return t.kind == ReportText::Kind::Label && t.text == text;
    });
}

// Every heading field, the formatted date and each column title must appear as its own label in
// the page header.
TEST(ListReportLayout, PageHeaderHoldsOfficeTitleDateFilterAndColumnTitles) {
    const GridContent grid =
        Grid({{"Hora", 5, CellType::Text}, {"Paciente", 30, CellType::Text}, {"Valor", 10, CellType::Money}},
             {"08:00", "Maria", "R$ 1,00"});
    const ListHeading heading{"Cl\xEDnica Demo", "Agenda - DRJOAO", "Manh\xE3", EncodeDate(2026, 3, 4),
                              "Total: R$ 1,00"};
    const ReportLayout with = ListReportLayout(grid, heading);
    // The date built from 2026, 3, 4 is expected day first as "04/03/2026", and the filter with a
    // "Filtro: " prefix.
    for (const char* label : {"Cl\xEDnica Demo", "Agenda - DRJOAO", "04/03/2026", "Filtro: Manh\xE3",
                              "Total: R$ 1,00", "Hora", "Paciente", "Valor"})
        EXPECT_TRUE(HasLabel(with.pageHeader, label)) << label;
    EXPECT_EQ(with.title.height, 0) << "the header repeats on every page, the first included";
    // Clearing the filter and the summary must drop their labels altogether, leaving neither a
    // bare prefix nor an empty label, and the header must get shorter.
    ListHeading noFilter = heading;
    noFilter.filter.clear();
    noFilter.summary.clear();
    const ReportLayout without = ListReportLayout(grid, noFilter);
    EXPECT_FALSE(HasLabel(without.pageHeader, "Filtro: "));
    EXPECT_FALSE(HasLabel(without.pageHeader, ""));
    EXPECT_LT(without.pageHeader.height, with.pageHeader.height);
    // Money to the right, as on the screen.
    EXPECT_TRUE(with.detail.texts[2].alignRight);
    // Detail texts follow the grid's column order, so index 1 is the Text column "Paciente", which
    // stays left-aligned.
    EXPECT_FALSE(with.detail.texts[1].alignRight);
    // The page number belongs to the footer; `find_if` returns end when no text is of that kind.
    const auto page =
        std::find_if(with.pageFooter.texts.begin(), with.pageFooter.texts.end(),
                     [](const ReportText& t) { return t.kind == ReportText::Kind::PageNumber; });
    EXPECT_NE(page, with.pageFooter.texts.end());
}

// With one 20-character column, a one-line cell gives an unwrapped detail, two lines a wrapped
// detail twice as tall, and six lines are capped at four.
TEST(ListReportLayout, DetailIsAsTallAsTheTallestCellUpToFourLines) {
    struct Case {
        const char* cell;
        bool wraps;
        double lines;
    };
    const ListHeading heading{"Demo", "Espera", "", EncodeDate(2026, 3, 4), {}};
    double oneLine = 0;
    for (const Case& c :
         {Case{"Maria", false, 1}, Case{"Maria\n9999-0000", true, 2}, Case{"a\nb\nc\nd\ne\nf", true, 4}}) {
        const ReportLayout layout =
            ListReportLayout(Grid({{"Paciente", 20, CellType::Text}}, {c.cell}), heading);
        // The one-line case comes first, so `oneLine` is set before the later cases compare
        // against it.
        if (c.lines == 1) oneLine = layout.detail.height;
        EXPECT_EQ(layout.detail.texts[0].wordWrap, c.wraps) << c.cell;
        // One unit of height is treated as fixed and the rest as proportional to the line count:
        // with one-line height h, the four-line case expects 1 + 4·(h − 1).
        EXPECT_NEAR(layout.detail.height - 1, (oneLine - 1) * c.lines, 1e-9) << c.cell;
    }
}

TEST(ListReportLayout, WideGridsGoAcrossThePageAndAreNarrowedToIt) {
    const ListHeading heading{"Demo", "Lista", "", EncodeDate(2026, 3, 4), {}};
    struct Case {
        double width; // characters, of each of three columns
        bool landscape;
    };
    for (const Case& c :
         {Case{10, false}, Case{36, false}, Case{37, true}, Case{60, true}, Case{400, true}}) {
        const ReportLayout layout = ListReportLayout(Grid({{"A", c.width, CellType::Text},
                                                           {"B", c.width, CellType::Text},
                                                           {"C", c.width, CellType::Text}},
                                                          {"1", "2", "3"}),
                                                     heading);
        EXPECT_EQ(layout.pageWidth, c.landscape ? 297 : 210) << c.width;
        EXPECT_EQ(layout.pageHeight, c.landscape ? 210 : 297) << c.width;
        const ReportText& last = layout.detail.texts.back();
        // The last column must end within the page width less both margins and must still sit to
        // the right of the second one, so narrowing keeps the column order.
        EXPECT_LE(last.left + last.width, layout.pageWidth - 2 * layout.margin) << c.width;
        EXPECT_GT(last.left, layout.detail.texts[1].left) << c.width;
        const auto page =
            std::find_if(layout.pageFooter.texts.begin(), layout.pageFooter.texts.end(),
                         [](const ReportText& t) { return t.kind == ReportText::Kind::PageNumber; });
        // The page number is dereferenced without a check, so it must exist; 1e-9 allows for
        // rounding at the edge.
        EXPECT_LE(page->left + page->width, layout.pageWidth - 2 * layout.margin + 1e-9) << c.width;
    }
}

// Capitals in Arial are wider than the grid's average character: a column as narrow as on the screen
// would print "PROCEDIMENTO" cut; it takes the width from a column with room to spare, and where no
// column has any, every column still stays on the page.
TEST(ListReportLayout, AColumnKeepsItsLongestWordWholeWhereThePageAllows) {
    const ListHeading heading{"Demo", "Agenda", "", EncodeDate(2026, 3, 4), {}};
    const GridContent agenda =
        Grid({{"Hora", 5, CellType::Text}, {"Paciente", 70, CellType::Text}, {"Tipo", 8, CellType::Text}},
             {"08:00", "Maria", "PROCEDIMENTO"});
    const ReportLayout layout = ListReportLayout(agenda, heading);
    const double page = layout.pageWidth - 2 * layout.margin;
    const ReportText& tipo = layout.detail.texts[2];
    // "PROCEDIMENTO" has twelve capitals, allowed 1.8 units each, so the 8-character Tipo column
    // must widen to at least 21.6, taking width from the 70-character name column.
    EXPECT_GE(tipo.width, 12 * 1.8) << "room for twelve capitals";
    EXPECT_LE(tipo.left + tipo.width, page + 1e-9);
    EXPECT_GE(layout.detail.texts[1].width, 40.0) << "the name column keeps most of its width";

    // Twelve 10-character columns of 13-capital words cannot all get their word's width, so the
    // only check is that the last column still ends on the page.
    std::vector<GridColumn> crowded;
    std::vector<std::string> words;
    for (int i = 0; i < 12; ++i) {
        crowded.push_back({"Coluna", 10, CellType::Text});
        words.push_back("PROCEDIMENTOS");
    }
    const ReportLayout full = ListReportLayout(Grid(crowded, words), heading);
    const ReportText& last = full.detail.texts.back();
    EXPECT_LE(last.left + last.width, full.pageWidth - 2 * full.margin + 1e-9);
}

TEST(ListReportValue, NamesAColumnByItsPosition) {
    const GridContent grid =
        Grid({{"Hora", 5, CellType::Text}, {"Paciente", 30, CellType::Text}}, {"08:00", "Maria"});
    struct Case {
        std::size_t row;
        const char* field;
        const char* expected;
    };
    // Field names are decimal column indexes: "0" and "1" give the cells, while a column or row
    // past the end, trailing characters, an empty name or a minus sign give empty text.
    for (const Case& c : {Case{0, "0", "08:00"}, Case{0, "1", "Maria"}, Case{0, "2", ""}, Case{1, "0", ""},
                          Case{0, "1x", ""}, Case{0, "", ""}, Case{0, "-1", ""}})
        EXPECT_EQ(ListReportValue(grid, c.row, c.field), c.expected) << c.row << " " << c.field;
}

} // namespace
} // namespace orvalis

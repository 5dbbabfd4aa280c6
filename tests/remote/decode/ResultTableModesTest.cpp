/*
 * Tests how DecodeResultTable prepares a table according to ResultLoadMode, and the state it
 * leaves behind. FillPeople gives each case the same open table with two records. The case list
 * varies rebuildFields, emptyOnly, a closed start and empty or header-only answers, then checks
 * the printed table and whether it is open. Further tests cover record order and the current
 * record, a header size that fails to convert, calculated fields, and what a TableObserver hears
 * during a load.
 */
#include "DecodeFixture.h"
#include "core/ConversionError.h"
#include "data/TableObserver.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace orvalis {
namespace {

using testing::Printed;

// An open table Codigo (integer), Nome (string 10) holding Ana and Bia.
void FillPeople(Table& table) {
    // INTEGER without a size prints as size 0.
    cli::DeclareFields("Codigo:INTEGER|Nome:STRING:10", table);
    table.open();
    // With the default mode the rows are appended to the freshly opened, empty table.
    DecodeResultTable("Codigo,INTEGER,0|Nome,STRING,10\n1|Ana\n2|Bia\n", table, {});
}

struct ModeCase {
    std::string what;
    ResultLoadMode mode;
    // Closes the filled table before decoding; the expected prints show that the closed table's
    // records are gone.
    bool closeFirst;
    std::string answer;
    std::string expected;
    bool openAfter;
};

TEST(DecodeResultTableModes, PrepareTheTableBeforeLoading) {
    // The header puts Nome first with size 40 and adds Outro, which the people table lacks; the
    // long name is cut to 10 characters when the table's own STRING:10 field is kept.
    const std::string answer = "Nome,STRING,40|Codigo,INTEGER,0|Outro,STRING,5\nCarla Maria Souza|3|z\n";
    const std::string people = "Codigo:INTEGER:0\tNome:STRING:10\n1\tAna\n2\tBia\n";
    // Worked outcomes: rebuild wins over emptyOnly, and emptyOnly keeps the table's field order
    // while dropping its records and Outro. An empty answer with rebuild leaves no fields and a
    // closed table. With emptyOnly an open table is emptied but stays open, and a closed one stays
    // closed. With neither mode, existing records are kept.
    const std::vector<ModeCase> cases = {
        {"rebuild: the header's fields and only the new rows",
         {.rebuildFields = true},
         false,
         answer,
         "Nome:STRING:40\tCodigo:INTEGER:0\tOutro:STRING:5\nCarla Maria Souza\t3\tz\n",
         true},
        {"rebuild goes before empty-only",
         {.rebuildFields = true, .emptyOnly = true},
         false,
         answer,
         "Nome:STRING:40\tCodigo:INTEGER:0\tOutro:STRING:5\nCarla Maria Souza\t3\tz\n",
         true},
        {"empty-only: the table's own fields",
         {.emptyOnly = true},
         false,
         answer,
         "Codigo:INTEGER:0\tNome:STRING:10\n3\tCarla Mari\n",
         true},
        {"neither: appended after the records there", {}, false, answer, people + "3\tCarla Mari\n", true},
        {"neither, closed table: opened with its fields",
         {},
         true,
         answer,
         "Codigo:INTEGER:0\tNome:STRING:10\n3\tCarla Mari\n",
         true},
        {"empty answer, rebuild: no fields, closed",
         {.rebuildFields = true, .emptyOnly = true},
         false,
         "",
         "\n",
         false},
        {"empty answer, empty-only: open and empty",
         {.emptyOnly = true},
         false,
         "",
         "Codigo:INTEGER:0\tNome:STRING:10\n",
         true},
        {"empty answer, closed table stays closed",
         {.emptyOnly = true},
         true,
         "",
         "Codigo:INTEGER:0\tNome:STRING:10\n",
         false},
        {"empty answer, neither: untouched", {}, false, "", people, true},
        {"header only, rebuild: fields and an open empty table",
         {.rebuildFields = true},
         false,
         "X,INTEGER,0\r\n",
         "X:INTEGER:0\n",
         true},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.what);
        Table table("people");
        FillPeople(table);
        if (c.closeFirst) table.close();
        DecodeResultTable(c.answer, table, c.mode);
        EXPECT_EQ(Printed(table), c.expected);
        EXPECT_EQ(table.isOpen(), c.openAfter);
    }
}

// Rows 9, 7, 8 land after the existing 1 and 2 in line order, and the last one loaded is the
// current record.
TEST(DecodeResultTableModes, LastLoadedRecordIsCurrentAndRecordsKeepTheLineOrder) {
    Table table("people");
    FillPeople(table);
    DecodeResultTable("Codigo,INTEGER,0\n9\n7\n8\n", table, {});
    EXPECT_EQ(table.fieldByName("Codigo").asInteger(), 8);
    table.first();
    std::vector<std::int64_t> codes;
    for (; !table.eof(); table.next())
        codes.push_back(table.fieldByName("Codigo").asInteger());
    EXPECT_EQ(codes, (std::vector<std::int64_t>{1, 2, 9, 7, 8}));
}

// The size "x" of B throws ConversionError after A is defined, so only A remains, the table is
// closed and controls are enabled again.
TEST(DecodeResultTableModes, AHeaderSizeThatIsNoIntegerStopsWithTheFieldsBeforeIt) {
    Table table("people");
    FillPeople(table);
    EXPECT_THROW(
        DecodeResultTable("A,INTEGER,0|B,STRING,x|C,INTEGER,0\n1|y|2\n", table, {.rebuildFields = true}),
        ConversionError);
    EXPECT_EQ(Printed(table), "A:INTEGER:0\n");
    EXPECT_FALSE(table.isOpen());
    EXPECT_FALSE(table.controlsDisabled());

    Table declared("people");
    FillPeople(declared);
    // Even when the table keeps its own fields, a non-integer size such as 1.5 throws, and the
    // table is left emptied with its fields.
    EXPECT_THROW(DecodeResultTable("Codigo,INTEGER,1.5\n1\n", declared, {.emptyOnly = true}),
                 ConversionError);
    EXPECT_EQ(Printed(declared), "Codigo:INTEGER:0\tNome:STRING:10\n");
}

// The answer's 100 for Dobro is not loaded; the handler computes 2 × Codigo per record, giving 2
// and 42. The empty line between the rows is skipped.
TEST(DecodeResultTableModes, CalculatedFieldsAreWorkedOutPerRecordAndNotLoaded) {
    Table table("people");
    cli::DeclareFields("Codigo:INTEGER", table);
    FieldDef dobro;
    dobro.name = "Dobro";
    dobro.type = FieldType::Integer;
    dobro.kind = FieldKind::Calculated;
    table.addField(dobro);
    table.setOnCalcFields(
        [](Table& t) { t.fieldByName("Dobro").setAsInteger(2 * t.fieldByName("Codigo").asInteger()); });
    DecodeResultTable("Codigo,INTEGER,0|Dobro,INTEGER,0\n1|100\n\n21|100\n", table, {.emptyOnly = true});
    EXPECT_EQ(Printed(table), "Codigo:INTEGER:0\tDobro:INTEGER:0\n1\t2\n21\t42\n");
}

// Records what a grid bound to the table would hear.
class Screen : public TableObserver {
public:
    // Stores the record count seen at each reset and counts per-record notifications, so the tests
    // can tell bulk loads from record-by-record updates.
    explicit Screen(Table& table) : table_(table) {}
    void tableReset() override { recordCountsAtReset.push_back(table_.recordCount()); }
    void recordChanged(std::size_t) override { ++recordChanges; }
    void currentChanged() override {}

    std::vector<std::size_t> recordCountsAtReset;
    int recordChanges = 0;

private:
    Table& table_;
};

TEST(DecodeResultTableModes, TheScreenIsToldOnceTheRowsAreIn) {
    Table table("people");
    FillPeople(table);
    Screen screen(table);
    table.addObserver(&screen);
    DecodeResultTable("Codigo,INTEGER,0\n3\n4\n5\n", table, {.emptyOnly = true});
    // Emptying and opening reset the screen before the load; the rows arrive in one reset.
    ASSERT_FALSE(screen.recordCountsAtReset.empty());
    // Three rows give exactly one reset that sees records, and it sees all 3; no per-record
    // notification is sent.
    EXPECT_EQ(screen.recordCountsAtReset.back(), 3u);
    EXPECT_EQ(std::count_if(screen.recordCountsAtReset.begin(), screen.recordCountsAtReset.end(),
                            [](std::size_t n) { return n > 0; }),
              1);
    EXPECT_EQ(screen.recordChanges, 0);
    EXPECT_FALSE(table.controlsDisabled());

    // A load that adds no record still redraws the screen once.
    screen.recordCountsAtReset.clear();
    // A header-only answer in append mode adds nothing but still triggers one reset, which sees
    // the 3 records already there.
    DecodeResultTable("Codigo,INTEGER,0\r\n", table, {});
    EXPECT_EQ(screen.recordCountsAtReset, std::vector<std::size_t>{3});
    // screen is declared after table and is destroyed first, so it is detached here.
    table.removeObserver(&screen);
}

} // namespace
} // namespace orvalis

/*
 * Checks TableLoader, which fills an open Table from text: store sets one column of the current
 * row, endRow closes the row, and finish posts the rows. Each stored text must end up as the value
 * the field's own text conversion gives, with a rejected text leaving the earlier value. Posting
 * keeps the table's rules for auto-increment, calculated and required fields; rows not finished
 * leave nothing behind; closed or editing tables are refused; and memory used after a large load
 * stays close to the size of the data.
 */
#include "data/TableLoader.h"

#include "../core/Printers.h"
#include "core/ConversionError.h"
#include "data/FieldConversion.h"
#include "data/Table.h"
#include "data/TableError.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace orvalis {
namespace {

// One conversion case: field type, field size, and the text handed to the loader.
struct StoreCase {
    FieldType type;
    int size;
    std::string text;
};

// What setAsString would keep: the value of ValueFromText, null when it rejects the text.
FieldValue StoredBySetAsString(FieldType type, int size, const std::string& text) {
    // ValueFromText is the reference: the loader must store exactly what it returns, or null where
    // it throws ConversionError.
    try {
        return ValueFromText(type, size, text);
    } catch (const ConversionError&) {
        return {};
    }
}

// Covers signs and spaces around numbers, out-of-range integers, both decimal marks,
// day/month/year dates with invalid days, short and oversized strings, and raw bytes.
TEST(TableLoader, StoresTextAsTheFieldsOwnConversionDoes) {
    const std::vector<StoreCase> cases = {
        {FieldType::Integer, 0, "12"},
        {FieldType::Integer, 0, " -7 "},
        {FieldType::Integer, 0, "+5"},
        {FieldType::Integer, 0, ""},
        {FieldType::Integer, 0, "  "},
        {FieldType::Integer, 0, "12a"},
        {FieldType::Integer, 0, "3000000000"},
        {FieldType::LargeInt, 0, "3000000000"},
        {FieldType::SmallInt, 0, "-32768"},
        {FieldType::SmallInt, 0, "40000"},
        {FieldType::Word, 0, "65535"},
        {FieldType::Word, 0, "-1"},
        {FieldType::AutoInc, 0, "7"},
        {FieldType::Boolean, 0, "t"},
        {FieldType::Boolean, 0, " FALSE "},
        {FieldType::Boolean, 0, "Sim"},
        {FieldType::Float, 0, "1.5"},
        {FieldType::Float, 0, "1,5"},
        {FieldType::Float, 0, "1.234,56"},
        {FieldType::Float, 0, "1,234.56"},
        {FieldType::Float, 0, " +0.1 "},
        {FieldType::Float, 0, "1e300"},
        {FieldType::Float, 0, "1e999"},
        {FieldType::Float, 0, "inf"},
        {FieldType::Float, 0, "nan"},
        {FieldType::Float, 0, "1.2.3"},
        {FieldType::Currency, 0, "-2,50"},
        {FieldType::Date, 0, "05/03/2024"},
        {FieldType::Date, 0, "29/02/2024"},
        {FieldType::Date, 0, "29/02/2023"},
        {FieldType::Date, 0, "00/03/2024"},
        {FieldType::Date, 0, "05/13/2024"},
        {FieldType::Date, 0, "05/03/0000"},
        {FieldType::Date, 0, "5/3/2024"},
        {FieldType::Date, 0, " 05/03/2024 "},
        {FieldType::Date, 0, "05-03-2024"},
        {FieldType::Date, 0, "05/03/24"},
        {FieldType::Time, 0, "08:30"},
        {FieldType::Time, 0, "25:00"},
        {FieldType::DateTime, 0, "05/03/2024 08:30:15"},
        {FieldType::DateTime, 0, "05/03/2024"},
        {FieldType::String, 8, "abcdefghij"},
        {FieldType::String, 8, ""},
        {FieldType::String, 0, std::string(300, 'x')},
        {FieldType::FixedChar, 2, "abc"},
        {FieldType::Memo, 4, "abcdef"},
        {FieldType::VarBytes, 3, std::string("a\0bcd", 5)},
        {FieldType::Blob, 0, "raw"},
    };
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(std::string(StandardTypeName(c.type)) + " <- '" + c.text + "'");
        Table table;
        table.addField("F", c.type, c.size);
        table.open();
        // A fresh table per case, so one case's stored value cannot leak into the next.
        TableLoader loader(table, 1);
        const FieldValue expected = StoredBySetAsString(c.type, c.size, c.text);
        const bool accepted = loader.store(0, c.text);
        loader.endRow();
        loader.finish();
        EXPECT_EQ(table.field(0).value(), expected);
        // store reports success when the text converts, and also for empty text, which stores null
        // without counting as a rejection.
        EXPECT_EQ(accepted, !expected.isNull() || c.text.empty());
    }
}

// Row one: "2" replaces "1" and "de" replaces "abc". Row two: "x" is rejected so 3 stays, and the
// empty text replaces "abc" with an empty string.
TEST(TableLoader, ASecondTextReplacesTheFirstUnlessRejected) {
    Table table;
    table.addField("N", FieldType::Integer);
    table.addField("S", FieldType::String, 5);
    table.addField("Unset", FieldType::Integer);
    table.open();
    TableLoader loader(table, 2);
    loader.store(0, "1");
    loader.store(0, "2");
    loader.store(1, "abc");
    loader.store(1, "de");
    loader.endRow();
    loader.store(0, "3");
    EXPECT_FALSE(loader.store(0, "x"));
    loader.store(1, "abc");
    loader.store(1, "");
    loader.endRow();
    loader.finish();
    table.first();
    EXPECT_EQ(table.fieldByName("N").asInteger(), 2);
    EXPECT_EQ(table.fieldByName("S").asString(), "de");
    // A column never stored to stays null.
    EXPECT_TRUE(table.fieldByName("Unset").isNull());
    table.next();
    EXPECT_EQ(table.fieldByName("N").asInteger(), 3);
    EXPECT_FALSE(table.fieldByName("S").isNull());
    // For a String field empty text is an empty value, not null, unlike the Integer case above.
    EXPECT_EQ(table.fieldByName("S").asString(), "");
}

// Appending Id 5 first lets the trace show auto-increment: Bia gets 6, Caio keeps its explicit 9,
// and Duda continues from there with 10.
TEST(TableLoader, PostedRowsFollowTheRulesOfPost) {
    Table table;
    table.addField("Id", FieldType::AutoInc);
    table.addField("Nome", FieldType::String, 10);
    FieldDef upper;
    upper.name = "Grande";
    upper.type = FieldType::String;
    upper.size = 10;
    upper.kind = FieldKind::Calculated;
    table.addField(upper);
    table.setOnCalcFields(
        [](Table& t) { t.fieldByName("Grande").setAsString(t.fieldByName("Nome").asString() + "!"); });
    table.open();
    table.appendRecord({FieldValue::Integer(5), FieldValue::Text("Ana")});
    TableLoader loader(table, 2);
    loader.store(1, "Bia");
    // Column 2 is the calculated field, so the loader rejects text for it; its value comes from
    // the calc callback.
    EXPECT_FALSE(loader.store(2, "ignored"));
    loader.endRow();
    loader.store(0, "9");
    loader.store(1, "Caio");
    loader.endRow();
    loader.store(1, "Duda");
    loader.endRow();
    loader.finish();
    std::vector<std::string> rows;
    for (table.first(); !table.eof(); table.next())
        rows.push_back(table.fieldByName("Id").asString() + " " + table.fieldByName("Grande").asString());
    EXPECT_EQ(rows, (std::vector<std::string>{"5 Ana!", "6 Bia!", "9 Caio!", "10 Duda!"}));
    table.last();
    // The four rows are all counted by recNo, the appended one and the three loaded ones.
    EXPECT_EQ(table.recNo(), 4u);
}

// The second row's empty Codigo stores null in a required field; finish posts row 1, throws at row
// 2, and never reaches row 3.
TEST(TableLoader, ARowMissingARequiredValueStopsThePostingThere) {
    Table table;
    FieldDef code;
    code.name = "Codigo";
    code.type = FieldType::Integer;
    code.required = true;
    table.addField(code);
    table.addField("Nome", FieldType::String, 10);
    table.open();
    {
        TableLoader loader(table, 3);
        for (const char* text : {"1", "", "3"}) {
            loader.store(0, text);
            loader.store(1, "x");
            loader.endRow();
        }
        // The loader is scoped so its destructor runs before the table is checked.
        EXPECT_THROW(loader.finish(), TableError);
    }
    EXPECT_EQ(table.recordCount(), 1u);
    EXPECT_EQ(table.fieldByName("Codigo").asInteger(), 1);
    // Appending after the failure still puts each value under its own field, so the failed rows
    // left no partial columns.
    table.appendRecord({FieldValue::Integer(4), FieldValue::Text("y")}); // the columns still line up
    EXPECT_EQ(table.recordCount(), 2u);
    EXPECT_EQ(table.fieldByName("Nome").asString(), "y");
}

// The loader is destroyed without finish: neither the ended row with 2 nor the open row with 3 is
// posted.
TEST(TableLoader, RowsNeverFinishedLeaveNoTrace) {
    Table table;
    table.addField("Codigo", FieldType::Integer);
    table.open();
    table.appendRecord({FieldValue::Integer(1)});
    {
        TableLoader loader(table, 10);
        loader.store(0, "2");
        loader.endRow();
        loader.store(0, "3");
    }
    EXPECT_EQ(table.recordCount(), 1u);
    table.appendRecord({FieldValue::Integer(4)});
    table.last();
    // The next appended record is the last one, so no unfinished row sits after it.
    EXPECT_EQ(table.fieldByName("Codigo").asInteger(), 4);
}

TEST(TableLoader, RefusesAClosedTableOrOneBeingEdited) {
    Table table;
    table.addField("Codigo", FieldType::Integer);
    // A loader on a table that is not open throws TableError.
    EXPECT_THROW(TableLoader(table, 1), TableError);
    table.open();
    table.append();
    // A loader on a table in append state throws too.
    EXPECT_THROW(TableLoader(table, 1), TableError);
}

TEST(TableLoader, LoadedTextTakesLittleMoreRoomThanItself) {
    // Far more rows than expected, so the columns grow while loading and give the room back at the end.
    Table table;
    table.addField("Nome", FieldType::String, 0);
    table.open();
    TableLoader loader(table, 100);
    const std::string name(40, 'n');
    const std::size_t rows = 50000;
    for (std::size_t i = 0; i < rows; ++i) {
        loader.store(0, name);
        loader.endRow();
    }
    loader.finish();
    // Per row: 40 text bytes, 8 for the slot, 1 for the null mark, 4 for record order, 53 in all;
    // 50000 rows give 2,650,000 bytes, and the check allows a quarter more, 3,312,500.
    const std::size_t held = rows * (name.size() + 8 + 1 + 4); // text, slot, null mark, record order
    EXPECT_LE(table.memoryBytes(), held + held / 4);
}

} // namespace
} // namespace orvalis

/*
 * Tests filtering and locating on the people table. Filter text is parsed when it is set but takes
 * effect only after setFiltered(true). A record callback can be combined with the text filter.
 * locate searches the visible records for given field values. The fixture's four records cover
 * mixed letter case, an embedded quote, a missing birth date and an empty name.
 */
#include "TableFixture.h"
#include "data/TableError.h"

#include <gtest/gtest.h>

namespace orvalis {
namespace {

using testing::AddPerson;
using testing::DefinePeople;
using testing::VisibleCodes;
using Codes = std::vector<std::int64_t>;

class TableFilter : public ::testing::Test {
protected:
    void SetUp() override {
        DefinePeople(t);
        AddPerson(t, 1, "Ana", "05/03/1990");
        AddPerson(t, 2, "O'Hara", "01/01/1980");
        AddPerson(t, 3, "ana", "31/12/2001");
        AddPerson(t, 4, "");
    }
    Table t;
};

TEST_F(TableFilter, FilterTextsSelectTheMatchingRecords) {
    // Each comparison pairs a field name, optionally in brackets, with a quoted literal or a
    // number, and comparisons are joined by and in any letter case. Text compares with letter case
    // significant, and a doubled quote stands for one quote.
    const std::vector<std::pair<std::string, Codes>> cases = {
        {"Nome='Ana'", {1}},       // letter case counts
        {"Nome = 'O''Hara'", {2}}, // doubled quote in the literal
        {"Nome=''", {4}},          // an empty text
        {"Nome<>'Ana'", {2, 3, 4}},
        {"Codigo>=2 and Codigo<4", {2, 3}},
        {"Codigo > 1 AND Nome='ana'", {3}},
        {"[Nome]='Ana'", {1}},
        {"Nascimento>='01/01/1990'", {1, 3}}, // dates compare as dates, nulls never match
        {"Nascimento<'01/01/1990'", {2}},
        {"", {1, 2, 3, 4}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        t.setFilterText(text);
        t.setFiltered(true);
        EXPECT_EQ(VisibleCodes(t), expected);
        EXPECT_EQ(t.recordCount(), expected.size());
        t.setFiltered(false);
        EXPECT_EQ(t.recordCount(), 4u);
    }
}

TEST_F(TableFilter, UnreadableFiltersAreRefused) {
    // These texts are refused while the table is not filtered. They are a bare field, an unclosed
    // quote, an or join, a missing field name and a doubled operator.
    for (const std::string text : {"Nome", "Nome='x", "Nome='x' or Codigo=1", "= 'x'", "Nome=='x'"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(t.setFilterText(text), TableError);
    }
    t.setFiltered(true);
    EXPECT_THROW(t.setFilterText("Nada='x'"), TableError);           // unknown field
    EXPECT_THROW(t.setFilterText("Nascimento='ontem'"), TableError); // literal the field cannot take
}

TEST_F(TableFilter, CallbackAndTextApplyTogether) {
    // The callback keeps odd codes and the text drops the empty name. With both active only 1 and
    // 3 remain, because 4 fails the text.
    t.setFilterRecord([](Table& tb) { return tb.fieldByName("Codigo").asInteger() % 2 == 1; });
    t.setFilterText("Nome<>''");
    EXPECT_EQ(VisibleCodes(t), (Codes{1, 2, 3, 4})); // not filtered yet
    t.setFiltered(true);
    EXPECT_EQ(VisibleCodes(t), (Codes{1, 3}));
}

TEST_F(TableFilter, AWalkGoesOnWhenAnEditTakesTheCurrentRecordOutOfTheFilter) {
    // Each visited record is edited so it no longer matches the filter. next must still reach the
    // following record, and at the end no record is visible.
    t.setFilterText("Nome<>'feito'");
    t.setFiltered(true);
    Codes visited;
    for (t.first(); !t.eof(); t.next()) {
        visited.push_back(t.fieldByName("Codigo").asInteger());
        t.edit();
        t.fieldByName("Nome").setAsString("feito");
        t.post();
    }
    EXPECT_EQ(visited, (Codes{1, 2, 3, 4}));
    EXPECT_EQ(t.recordCount(), 0u);
}

TEST_F(TableFilter, LocateFindsTheFirstVisibleMatch) {
    struct Case {
        std::string fields;
        std::vector<FieldValue> values;
        LocateOptions options;
        std::int64_t expected; // 0: not found
    };
    // The cases show how the options work. The first flag ignores letter case: {true,false} finds
    // ANA at 1. The second flag allows a prefix: o'h is found only with both flags, and An is
    // never found with the defaults. Several fields are listed with semicolons, text 2 is
    // converted for the integer field, and a null value matches the null birth date of record 4.
    const std::vector<Case> cases = {
        {"Nome", {FieldValue::Text("ana")}, {}, 3},
        {"Nome", {FieldValue::Text("ANA")}, {true, false}, 1},
        {"Nome", {FieldValue::Text("o'h")}, {true, true}, 2},
        {"Nome", {FieldValue::Text("o'h")}, {false, true}, 0},
        {"Nome", {FieldValue::Text("An")}, {}, 0},
        {"Codigo;Nome", {FieldValue::Integer(3), FieldValue::Text("Ana")}, {true, false}, 3},
        {"Codigo;Nome", {FieldValue::Integer(3), FieldValue::Text("Ana")}, {}, 0},
        {"Codigo", {FieldValue::Text("2")}, {}, 2},
        {"Codigo", {FieldValue::Text("dois")}, {}, 0},
        {"Nascimento", {FieldValue::Text("01/01/1980")}, {}, 2},
        {"Nascimento", {FieldValue()}, {}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields + " #" + std::to_string(&c - cases.data()));
        // Every search starts on record 4, so a miss shows as staying there.
        t.moveTo(4);
        const bool found = t.locate(c.fields, c.values, c.options);
        EXPECT_EQ(found, c.expected != 0);
        EXPECT_EQ(t.fieldByName("Codigo").asInteger(), found ? c.expected : 4); // a miss leaves the record
    }
    t.setFilterText("Codigo>1");
    t.setFiltered(true);
    // This overload takes the searched value as plain text.
    ASSERT_TRUE(t.locate("Nome", "ana", {true, false}));
    EXPECT_EQ(t.fieldByName("Codigo").asInteger(), 3); // record 1 is filtered out
}

} // namespace
} // namespace orvalis

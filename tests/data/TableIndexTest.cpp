/*
 * Checks that the visible order walked by first/next follows the index chosen on a Table, using
 * six people loaded in SetUp. Named index definitions are added and selected one at a time, and
 * field-list orders are set directly. The second test runs an index order together with a filter
 * and an edit, and the third indexes a calculated field filled by the calc callback.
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

class TableIndex : public ::testing::Test {
protected:
    void SetUp() override {
        DefinePeople(t);
        // Codes 2, 5 and 6 share one birth date, and 1, 3 and 6 share a name up to case, so the
        // ties decide part of each expected order; person 4 has no date.
        AddPerson(t, 1, "bia", "05/03/1990");
        AddPerson(t, 2, "\xC1lvaro", "01/01/1980"); // Álvaro
        AddPerson(t, 3, "Bia", "31/12/2001");
        AddPerson(t, 4, "carlos");
        AddPerson(t, 5, "alice", "01/01/1980");
        AddPerson(t, 6, "bia", "01/01/1980");
    }
    Table t;
};

TEST_F(TableIndex, IndexesOrderTheVisibleRecords) {
    // Trace of ixNasc: 4 has a null date and comes first, then the three 01/01/1980 records 2, 5,
    // 6 in Codigo order, then 1 (1990) and 3 (2001).
    const std::vector<std::pair<IndexDef, Codes>> cases = {
        {{.name = "ixNome", .fields = "Nome"},
         {5, 2, 3, 1, 6, 4}}, // accents sort with their letter; capital first on a tie
        {{.name = "ixNomeCase", .fields = "Nome", .caseInsensitive = true},
         {5, 2, 1, 3, 6, 4}}, // ties keep record order
        {{.name = "ixNomeDesc", .fields = "Nome", .descending = true},
         {4, 1, 6, 3, 2, 5}}, // ties keep record order here too
        {{.name = "ixNasc", .fields = "Nascimento;Codigo"}, {4, 2, 5, 6, 1, 3}}, // nulls first
        {{.name = "ixNascDesc", .fields = "Nascimento;Nome", .descending = true, .caseInsensitive = true},
         {3, 1, 6, 2, 5, 4}},
    };
    // Each case adds one more index and makes it current, so earlier definitions stay on the table
    // while later ones are checked.
    for (const auto& [def, expected] : cases) {
        SCOPED_TRACE(def.name);
        t.addIndex(def);
        t.setIndexName(def.name);
        EXPECT_EQ(VisibleCodes(t), expected);
    }
    // An empty index name drops the ordering and walks the records in the order they were
    // appended.
    t.setIndexName("");
    EXPECT_EQ(VisibleCodes(t), (Codes{1, 2, 3, 4, 5, 6}));
    // Naming an unknown index, or listing a field the table lacks, throws TableError.
    EXPECT_THROW(t.setIndexName("nenhum"), TableError);
    EXPECT_THROW(t.setIndexFieldNames("Nome;Nada"), TableError);
}

TEST_F(TableIndex, TheOrderFollowsEditsAndWorksWithTheFilter) {
    // A field list sets an order without a named index; Codigo breaks ties between equal names.
    t.setIndexFieldNames("Nome;Codigo");
    t.setFilterText("Nome<>'carlos'");
    t.setFiltered(true);
    // Carlos (4) is hidden by the filter; of the three "bia" names, capital 3 sorts first, then 1
    // and 6 by Codigo.
    EXPECT_EQ(VisibleCodes(t), (Codes{5, 2, 3, 1, 6}));
    ASSERT_TRUE(t.locate("Codigo", std::vector<FieldValue>{FieldValue::Integer(5)}));
    t.edit();
    t.fieldByName("Nome").setAsString("zelia");
    t.post();
    // Renaming alice to zelia moves record 5 from first to last in the index, and the cursor moves
    // with it.
    EXPECT_EQ(t.fieldByName("Codigo").asInteger(), 5); // the posted record stays current
    // recNo counts within the visible, ordered records: zelia is now the fifth of five.
    EXPECT_EQ(t.recNo(), 5u);
    EXPECT_EQ(VisibleCodes(t), (Codes{2, 3, 1, 6, 5}));
}

TEST_F(TableIndex, CalculatedFieldsCanBeIndexed) {
    FieldDef len{.name = "Tamanho", .type = FieldType::Integer, .kind = FieldKind::Calculated};
    t.addField(len);
    t.setOnCalcFields([](Table& tb) {
        tb.fieldByName("Tamanho").setAsInteger(
            static_cast<std::int64_t>(tb.fieldByName("Nome").asString().size()));
    });
    // Byte lengths of the names are 3, 6, 3, 6, 5, 3 for codes 1 to 6, so ordering by length then
    // Codigo gives 1, 3, 6, then 5, then 2, 4.
    t.setIndexFieldNames("Tamanho;Codigo");
    EXPECT_EQ(VisibleCodes(t), (Codes{1, 3, 6, 5, 2, 4}));
}

} // namespace
} // namespace orvalis

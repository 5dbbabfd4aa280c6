/*
 * Tests record editing and navigation on a Table. The fixture defines the people table and adds
 * three records; each test then moves the cursor, changes values through the field accessors and
 * checks what the table shows. Calls must come in order: edit, insert or append starts editing,
 * setAs calls fill a pending buffer, and post or cancel ends the edit. Calls made out of that
 * order throw TableError. The TableRules tests build their own tables to cover required,
 * auto-increment and calculated fields.
 */
#include "TableFixture.h"
#include "core/ConversionError.h"
#include "data/TableError.h"

#include <gtest/gtest.h>

namespace orvalis {
namespace {

using testing::AddPerson;
using testing::DefinePeople;
using testing::VisibleCodes;
using Codes = std::vector<std::int64_t>;

// Each test starts with records 1 Ana, 2 Bruno and 3 Carla, in that order. Only Bruno has no birth
// date.
class TableEdit : public ::testing::Test {
protected:
    void SetUp() override {
        DefinePeople(t);
        AddPerson(t, 1, "Ana", "05/03/1990");
        AddPerson(t, 2, "Bruno");
        AddPerson(t, 3, "Carla", "31/12/2001");
    }
    Table t{"tbPessoa"};
};

TEST_F(TableEdit, RecordsKeepInsertionOrderAndNavigationStopsAtTheEnds) {
    EXPECT_EQ(VisibleCodes(t), (Codes{1, 2, 3}));
    EXPECT_EQ(t.recordCount(), 3u);
    // first lands on record 1 with bof set. prior from there stays on record 1.
    t.first();
    EXPECT_TRUE(t.bof());
    t.prior();
    EXPECT_TRUE(t.bof());
    EXPECT_EQ(t.recNo(), 1u);
    t.last();
    EXPECT_EQ(t.fieldByName("Nome").asString(), "Carla");
    // next past the last record sets eof and leaves the record number at 3.
    t.next();
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.recNo(), 3u);
    // moveTo takes a 1-based record number and returns false past the end, as it does for 4 here.
    EXPECT_TRUE(t.moveTo(2));
    EXPECT_EQ(t.fieldByName("Nome").asString(), "Bruno");
    EXPECT_FALSE(t.moveTo(4));
}

TEST_F(TableEdit, InsertGoesBeforeTheCurrentRecordAndAppendAfterTheLast) {
    // insert on record 2 puts the new record in position 2 and moves Bruno and Carla down. append
    // adds after the last record.
    t.moveTo(2);
    t.insert();
    t.fieldByName("Codigo").setAsInteger(9);
    t.post();
    EXPECT_EQ(t.fieldByName("Codigo").asInteger(), 9);
    t.append();
    t.fieldByName("Codigo").setAsInteger(10);
    t.post();
    EXPECT_EQ(VisibleCodes(t), (Codes{1, 9, 2, 3, 10}));
}

TEST_F(TableEdit, EditIsInvisibleUntilPostAndCancelDropsIt) {
    t.moveTo(1);
    t.edit();
    t.fieldByName("Nome").setAsString("Ana Maria");
    EXPECT_EQ(t.fieldByName("Nome").asString(), "Ana Maria"); // the edited record reads its buffer
    // cancel discards the buffer, so the record reads its stored value again.
    t.cancel();
    EXPECT_EQ(t.fieldByName("Nome").asString(), "Ana");
    t.edit();
    t.fieldByName("Nome").setAsString("Ana Maria");
    t.post();
    t.first();
    EXPECT_EQ(t.fieldByName("Nome").asString(), "Ana Maria");
}

TEST_F(TableEdit, MisuseIsRefusedWithAReadableError) {
    t.first();
    EXPECT_THROW(t.fieldByName("Nome").setAsString("x"), TableError); // not editing
    EXPECT_THROW(t.fieldByName("Inexistente"), TableError);
    EXPECT_EQ(t.findField("nome"), &t.fieldByName("NOME")); // names ignore letter case
    t.edit();
    // Text that does not parse as an integer raises ConversionError, not TableError.
    EXPECT_THROW(t.fieldByName("Codigo").setAsString("x1"), ConversionError);
    EXPECT_THROW(t.next(), TableError); // post or cancel first
    t.cancel();
    Table closed;
    closed.addField("A", FieldType::Integer);
    // This table has a field but was never opened, so append is refused and no record is added.
    EXPECT_THROW(closed.append(), TableError);
    EXPECT_EQ(closed.recordCount(), 0u);
}

TEST_F(TableEdit, DeleteMovesToTheNextRecordOrThePreviousAtTheEnd) {
    // Deleting record 2 moves the cursor to 3. Deleting 3, now the last, moves back to 1. Deleting
    // 1 leaves no current record, so a further delete throws.
    t.moveTo(2);
    t.deleteRecord();
    EXPECT_EQ(t.fieldByName("Codigo").asInteger(), 3);
    t.deleteRecord();
    EXPECT_EQ(t.fieldByName("Codigo").asInteger(), 1);
    t.deleteRecord();
    EXPECT_TRUE(t.isEmpty());
    EXPECT_FALSE(t.hasCurrent());
    EXPECT_THROW(t.deleteRecord(), TableError);
}

TEST_F(TableEdit, EmptyKeepsFieldsAndClearFieldsClosesTheTable) {
    // emptyTable drops the records but keeps the four fields and the open state, so records can be
    // added straight away. clearFields removes the fields and closes the table.
    t.emptyTable();
    EXPECT_TRUE(t.isOpen());
    EXPECT_EQ(t.recordCount(), 0u);
    EXPECT_EQ(t.fieldCount(), 4u);
    AddPerson(t, 7, "Dora");
    EXPECT_EQ(VisibleCodes(t), (Codes{7}));
    t.clearFields();
    EXPECT_FALSE(t.isOpen());
    EXPECT_EQ(t.fieldCount(), 0u);
}

TEST_F(TableEdit, NullsReadAsZeroAndEmptyText) {
    // Bruno has no birth date, so the null date reads as empty text and DateTime(0). Ativo reads
    // false here.
    t.moveTo(2);
    EXPECT_TRUE(t.fieldByName("Nascimento").isNull());
    EXPECT_EQ(t.fieldByName("Nascimento").asString(), "");
    EXPECT_EQ(t.fieldByName("Nascimento").asDateTime(), DateTime(0));
    EXPECT_FALSE(t.fieldByName("Ativo").asBoolean());
    t.moveTo(1);
    EXPECT_EQ(t.fieldByName("Nascimento").asString(), "05/03/1990");
    EXPECT_EQ(t.fieldByName("Nascimento").asDateTime(), EncodeDate(1990, 3, 5));
}

TEST(TableRules, RequiredFieldsAndAutoIncrement) {
    Table t;
    // Id is auto-increment and Nome is required, so posting a new record with Nome unset is
    // refused.
    FieldDef id{.name = "Id", .type = FieldType::AutoInc};
    FieldDef nome{.name = "Nome", .type = FieldType::String, .size = 10};
    nome.required = true;
    t.addField(id);
    t.addField(nome);
    t.open();
    t.append();
    EXPECT_THROW(t.post(), TableError);
    t.fieldByName("Nome").setAsString("a");
    t.post();
    // An explicit Id of 10 is kept, and the next null Id continues from it, giving 11.
    t.appendRecord({FieldValue::Integer(10), FieldValue::Text("b")});
    t.appendRecord({FieldValue(), FieldValue::Text("c")});
    EXPECT_EQ(VisibleCodes(t, "Id"), (Codes{1, 10, 11}));
}

TEST(TableRules, CalculatedFieldsFollowTheirRecordAndOnlyThemMayBeSetWhileCalculating) {
    Table t;
    DefinePeople(t);
    // A calculated field that the callback keeps as the upper-case name. Its value follows the
    // current record after an append and after a posted edit.
    FieldDef upper{
        .name = "NomeMaiusculo", .type = FieldType::String, .size = 20, .kind = FieldKind::Calculated};
    t.addField(upper);
    t.setOnCalcFields([](Table& tb) {
        std::string n = tb.fieldByName("Nome").asString();
        for (char& c : n)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        tb.fieldByName("NomeMaiusculo").setAsString(n);
    });
    AddPerson(t, 1, "ana");
    AddPerson(t, 2, "bia");
    t.first();
    EXPECT_EQ(t.fieldByName("NomeMaiusculo").asString(), "ANA");
    t.edit();
    t.fieldByName("Nome").setAsString("rita");
    t.post();
    EXPECT_EQ(t.fieldByName("NomeMaiusculo").asString(), "RITA");

    t.setOnCalcFields(nullptr);
    AddPerson(t, 3, "caio"); // no callback: the calculated field stays empty
    EXPECT_TRUE(t.fieldByName("NomeMaiusculo").isNull());
}

TEST(TableRules, CalculatingADataFieldIsRefused) {
    Table t;
    DefinePeople(t);
    AddPerson(t, 1, "ana");
    // setOnCalcFields runs the callback at once on the existing record, and writing a data field
    // inside the callback throws.
    EXPECT_THROW(t.setOnCalcFields([](Table& tb) { tb.fieldByName("Nome").setAsString("x"); }), TableError);
}

} // namespace
} // namespace orvalis

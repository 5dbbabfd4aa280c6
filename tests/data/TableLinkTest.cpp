/*
 * Checks how Tables connect to each other: master/detail links, observers, structure and record
 * copies. A detail linked by setMaster shows only the rows whose key equals the master's current
 * record, and must already have followed the master when the master's observers hear of a move.
 * Other tests cover a master destroyed before its detail, copying fields, indexes and records
 * between tables, and how observers are told of resets, moves, edits and destruction.
 */
#include "TableFixture.h"
#include "data/TableError.h"
#include "data/TableObserver.h"

#include <gtest/gtest.h>

namespace orvalis {
namespace {

using testing::AddPerson;
using testing::DefinePeople;
using testing::VisibleCodes;
using Codes = std::vector<std::int64_t>;

TEST(TableLink, ADetailShowsOnlyTheRowsOfTheMastersCurrentRecord) {
    Table master, detail;
    DefinePeople(master);
    AddPerson(master, 1, "Ana");
    AddPerson(master, 2, "Bruno");
    AddPerson(master, 3, "Carla");
    detail.addField("CodPessoa", FieldType::Integer);
    detail.addField("Item", FieldType::Integer);
    detail.open();
    for (auto [p, i] : {std::pair{1, 10}, {2, 20}, {1, 11}, {2, 21}, {1, 12}})
        detail.appendRecord({FieldValue::Integer(p), FieldValue::Integer(i)});

    // The detail's CodPessoa is matched against the master's Codigo; with master on record 1 only
    // items 10, 11, 12 are visible.
    detail.setMaster(&master, "Codigo", "CodPessoa");
    master.first();
    EXPECT_EQ(VisibleCodes(detail, "Item"), (Codes{10, 11, 12}));
    master.next();
    EXPECT_EQ(VisibleCodes(detail, "Item"), (Codes{20, 21}));
    master.next();
    // Carla (3) has no items, so the detail shows nothing.
    EXPECT_TRUE(detail.isEmpty());
    master.emptyTable();
    // With no master record at all the detail stays empty rather than showing every row.
    EXPECT_TRUE(detail.isEmpty());
    detail.setMaster(nullptr, "", "");
    // Unlinking restores all five rows; the link never deleted any.
    EXPECT_EQ(detail.recordCount(), 5u);
    // Two master fields against one detail field are refused with TableError.
    EXPECT_THROW(detail.setMaster(&master, "Codigo;Nome", "CodPessoa"), TableError);
}

// A screen that shows a detail redraws it when the master's current record changes; by then the
// detail must already show the new master's rows.
TEST(TableLink, ObserversOfTheMasterFindTheDetailAlreadyFollowingIt) {
    Table master, detail;
    DefinePeople(master);
    AddPerson(master, 1, "Ana");
    AddPerson(master, 2, "Bruno");
    detail.addField("CodPessoa", FieldType::Integer);
    detail.addField("Item", FieldType::Integer);
    detail.open();
    for (auto [p, i] : {std::pair{1, 10}, {2, 20}, {2, 21}})
        detail.appendRecord({FieldValue::Integer(p), FieldValue::Integer(i)});
    detail.setMaster(&master, "Codigo", "CodPessoa");

    // Reads the detail from inside the master's notifications, so each entry records what a screen
    // would see at that moment.
    class DetailReader : public TableObserver {
    public:
        explicit DetailReader(Table& t) : detail_(t) {}
        void tableReset() override { seen.push_back(VisibleCodes(detail_, "Item")); }
        void recordChanged(std::size_t) override {}
        void currentChanged() override { seen.push_back(VisibleCodes(detail_, "Item")); }
        std::vector<Codes> seen;

    private:
        Table& detail_;
    } reader(detail);
    master.addObserver(&reader);
    master.first();
    master.next();
    AddPerson(master, 3, "Carla");
    master.close();
    master.removeObserver(&reader);
    // First and next give items {10} and {20, 21}; the three empty lists come from adding Carla,
    // who has no items, and from closing the master.
    EXPECT_EQ(reader.seen, (std::vector<Codes>{{10}, {20, 21}, {}, {}, {}}));
}

TEST(TableLink, AMasterDestroyedFirstLeavesItsDetailUnlinked) {
    Table detail;
    DefinePeople(detail);
    AddPerson(detail, 1, "Ana");
    {
        Table master;
        DefinePeople(master);
        // Linking to a master with no records hides the detail's only row.
        detail.setMaster(&master, "Codigo", "Codigo");
        EXPECT_TRUE(detail.isEmpty());
    }
    // Destroying the master clears the link, so the detail holds no dangling pointer.
    EXPECT_EQ(detail.master(), nullptr);
    detail.setMaster(nullptr, "", "");
    // The hidden row was only filtered by the link and returns once unlinked.
    EXPECT_EQ(detail.recordCount(), 1u);
}

TEST(TableLink, CopiesTakeDataFieldsIndexesAndAllRecordsInRecordOrder) {
    Table source;
    DefinePeople(source);
    FieldDef calc{.name = "Extra", .type = FieldType::String, .size = 5, .kind = FieldKind::Calculated};
    source.addField(calc);
    source.addIndex({.name = "ixNome", .fields = "Nome"});
    AddPerson(source, 2, "Bia", "01/02/2003");
    AddPerson(source, 1, "Ana");
    source.setFilterText("Codigo=1");
    source.setFiltered(true);

    Table copy;
    copy.copyStructureFrom(source);
    // Of the five fields defined on the source, the calculated Extra is left out, leaving four.
    EXPECT_EQ(copy.fieldCount(), 4u); // the calculated field is not copied
    ASSERT_EQ(copy.indexDefs().size(), 1u);
    copy.open();
    copy.copyRecordsFrom(source);
    // The copied records arrive in record order 2, 1 even though the source is filtered to Codigo
    // 1 and has an index by Nome.
    EXPECT_EQ(VisibleCodes(copy), (Codes{2, 1})); // the source's filter does not narrow a copy
    copy.first();
    EXPECT_EQ(copy.fieldByName("Nascimento").asString(), "01/02/2003");

    // Nome is found through a field named NOME and cut to its size of 2, so "Bia" becomes "Bi";
    // Outro has no match in the source.
    Table narrower; // fields matched by name; others stay empty
    narrower.addField("NOME", FieldType::String, 2);
    narrower.addField("Outro", FieldType::Integer);
    narrower.open();
    narrower.copyRecordsFrom(source);
    narrower.first();
    EXPECT_EQ(narrower.fieldByName("Nome").asString(), "Bi");
    EXPECT_TRUE(narrower.fieldByName("Outro").isNull());
}

// Counts each kind of notification and keeps the positions reported by recordChanged in order.
class RecordingObserver : public TableObserver {
public:
    void tableReset() override { ++resets; }
    void recordChanged(std::size_t position) override { changed.push_back(position); }
    void currentChanged() override { ++currents; }
    void tableDestroyed() override { ++destroyed; }
    int resets = 0;
    int destroyed = 0;
    int currents = 0;
    std::vector<std::size_t> changed;
};

TEST(TableLink, ObserversHearOneResetAfterSuspendedWork) {
    Table t;
    DefinePeople(t);
    RecordingObserver o;
    t.addObserver(&o);
    // Two disable calls need two enable calls before notifications resume.
    t.disableControls();
    t.disableControls();
    for (int i = 0; i < 100; ++i)
        AddPerson(t, i, "x");
    t.enableControls();
    EXPECT_EQ(o.resets, 0); // still suspended: calls nest
    t.enableControls();
    EXPECT_EQ(o.resets, 1);
    // Resuming sends one reset and one current change instead of one per appended record.
    EXPECT_EQ(o.currents, 1);

    t.moveTo(3);
    EXPECT_EQ(o.currents, 2);
    t.edit();
    t.fieldByName("Nome").setAsString("y");
    t.post();
    // moveTo(3) selects the third record, and recordChanged reports its position counted from
    // zero, hence 2.
    EXPECT_EQ(o.changed, (std::vector<std::size_t>{2}));
    t.removeObserver(&o);
    AddPerson(t, 1000, "z");
    // After removeObserver the appended record produces no further reset.
    EXPECT_EQ(o.resets, 1);

    RecordingObserver watcher;
    {
        Table gone;
        gone.addObserver(&watcher);
    }
    EXPECT_EQ(watcher.destroyed, 1); // told, so it never touches the table again
    // Only observers still attached to the destroyed table hear of it; o is attached to t, which
    // is still alive.
    EXPECT_EQ(o.destroyed, 0);
}

} // namespace
} // namespace orvalis

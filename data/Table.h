#pragma once

#include "core/FieldValue.h"
#include "data/Field.h"
#include "data/FieldDef.h"
#include "data/FilterExpression.h"
#include "data/TableObserver.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvalis {

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false; // the field's text begins with the value
};

// The in-memory table every view works on: named typed fields, records in insertion order, a current
// record, edits, filters, indexes, calculated fields, master-detail links and change notifications.
//
// The visible order ("the view") is the record order, narrowed to the master's current key, narrowed
// by the filter, and sorted by the active index. It is worked out lazily, so a bulk load costs one
// sort at the end however many records it posts.
class Table {
public:
    enum class State { Browse, Edit, Insert, CalcFields, Filter };

    explicit Table(std::string name = {});
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    const std::string& name() const { return name_; }

    // Field definitions.
    Field& addField(FieldDef def);
    Field& addField(std::string name, FieldType type, int size = 0, std::string label = {});
    // Closes the table and removes every field and index definition.
    void clearFields();
    std::size_t fieldCount() const { return fields_.size(); }
    Field& field(std::size_t i) { return *fields_[i]; }
    const Field& field(std::size_t i) const { return *fields_[i]; }
    // Letter case ignored. findField gives nullptr for an unknown name; fieldByName throws TableError.
    Field* findField(std::string_view name);
    const Field* findField(std::string_view name) const;
    Field& fieldByName(std::string_view name);
    const Field& fieldByName(std::string_view name) const;

    // Index definitions and the active order.
    void addIndex(IndexDef def);
    const std::vector<IndexDef>& indexDefs() const { return indexDefs_; }
    void clearIndexDefs();
    // Orders by a defined index; "" returns to record order.
    void setIndexName(std::string_view name);
    // Orders ascending by fields named "A;B"; "" returns to record order.
    void setIndexFieldNames(std::string_view fields);
    const std::string& indexName() const { return indexName_; }
    const std::string& indexFieldNames() const { return indexFieldNames_; }

    // Open and closed: a closed table holds no records.
    void open();
    void close();
    bool isOpen() const { return open_; }
    // Deletes every record; the fields stay.
    void emptyTable();

    // Navigation over the visible order.
    void first();
    void last();
    void next();
    void prior();
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    bool isEmpty() const { return recordCount() == 0; }
    // Number of records that pass the filter (and the master link).
    std::size_t recordCount() const;
    // Position of the current record in the visible order, from 1; 0 when there is none.
    std::size_t recNo() const;
    // Makes the record at this position (from 1) current; false when out of range.
    bool moveTo(std::size_t recNo);
    bool hasCurrent() const { return current_ >= 0 && open_; }

    // Editing.
    State state() const { return state_; }
    void append(); // a new record after the last one
    void insert(); // a new record before the current one
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    // Appends a record with these values by field position (fewer values leave the rest null); faster
    // than append/post for bulk loads. Values are converted as setValue does.
    void appendRecord(std::vector<FieldValue> values);
    // Bulk loads (TableLoader): `count` rows written past the last row of every column become records
    // after the last one, as if each had been appended and posted (auto-increment values, required
    // fields, calculated fields); the last becomes current. A row that fails is dropped with the rows
    // after it, and the error is thrown once the rows before it are posted.
    void postLoadedRows(std::size_t count);

    // Finds the first record of the visible order whose fields ("A;B") match the values, and makes it
    // current. False, with the current record unchanged, when none matches.
    bool locate(std::string_view fieldNames, const std::vector<FieldValue>& values,
                LocateOptions options = {});
    bool locate(std::string_view fieldName, std::string_view text, LocateOptions options = {});

    // Filter: comparisons of a field with a literal, joined by "and" (e.g. Sucesso='N'), and a callback
    // per record; both apply while the table is filtered.
    void setFilterText(std::string_view text);
    const std::string& filterText() const { return filterText_; }
    void setFiltered(bool on);
    bool filtered() const { return filtered_; }
    void setFilterRecord(std::function<bool(Table&)> accept);
    // Applies the filter again (after the data the callback reads has changed).
    void refilter();

    // Calculated fields: the callback runs for each record after it is posted and for every record on
    // refreshCalculated(); while it runs, fields read that record and calculated fields may be set.
    void setOnCalcFields(std::function<void(Table&)> calc);
    void refreshCalculated();

    // Master-detail: this table shows only the records whose detailFields equal the masterFields of
    // the master's current record. Both lists are "A;B". nullptr unlinks.
    void setMaster(Table* master, std::string_view masterFields, std::string_view detailFields);
    Table* master() const { return master_; }

    // Copies: the data fields and index definitions of another table, and all of its records in record
    // order (fields matched by name, letter case ignored).
    void copyStructureFrom(const Table& source);
    void copyRecordsFrom(const Table& source);

    // Change notifications to screen controls, suspended while disabled (calls nest).
    void addObserver(TableObserver* observer);
    void removeObserver(TableObserver* observer);
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return controlsDisabled_ > 0; }
    // Tells the screen controls to show the whole table anew.
    void refresh();

    // Physical rows of the records in record order and in the visible order.
    const std::vector<std::uint32_t>& recordOrder() const { return order_; }
    const std::vector<std::uint32_t>& visibleRows() const;
    // The physical row of the current record, -1 when there is none.
    std::int64_t currentRow() const { return current_; }

    // For Field: the row a read refers to, or -1 with the value taken from the edit buffer.
    std::int64_t readRow() const;
    const FieldValue& bufferValue(std::size_t field) const { return buffer_[field]; }
    void writeValue(std::size_t field, const FieldValue& coerced);

    // Memory held by the stored records, for accounting.
    std::size_t memoryBytes() const;

private:
    void requireOpen() const;
    void requireBrowse() const;
    std::uint32_t newPhysicalRow();
    void postLoadedRow(std::uint32_t row);
    void finishPosting(std::uint32_t firstRow);
    void storeBuffer(std::uint32_t row);
    void assignAutoIncrements();
    void checkRequired() const;
    void calculate(std::uint32_t row);
    void invalidateData();
    void invalidateView();
    void rebuildView() const;
    bool passesFilter(std::uint32_t row) const;
    bool passesMaster(std::uint32_t row) const;
    std::vector<std::uint32_t> sortedRecords() const;
    void setCurrentToPosition(std::size_t pos);
    std::optional<std::size_t> currentPosition() const;
    void resolveFilter();
    void masterMoved();
    void notifyReset();
    void notifyRecordChanged();
    void notifyCurrent();

    std::string name_;
    std::vector<std::unique_ptr<Field>> fields_;
    // Each field's position by its name, letter case ignored: a result header of many columns looks its
    // fields up once per column. The keys are the names the fields keep.
    struct FoldedNameHash {
        std::size_t operator()(std::string_view name) const noexcept;
    };
    struct FoldedNameEqual {
        bool operator()(std::string_view a, std::string_view b) const noexcept;
    };
    std::unordered_map<std::string_view, std::size_t, FoldedNameHash, FoldedNameEqual> fieldIndex_;
    std::vector<IndexDef> indexDefs_;
    std::string indexName_;
    std::string indexFieldNames_;
    bool open_ = false;

    std::vector<std::uint32_t> order_; // physical rows in record order
    std::uint32_t physicalRows_ = 0;
    std::int64_t current_ = -1;
    bool bof_ = true;
    bool eof_ = true;

    State state_ = State::Browse;
    std::vector<FieldValue> buffer_;
    std::size_t insertAt_ = 0; // record-order position of a record being inserted
    std::int64_t scratchRow_ = -1;
    std::vector<std::int64_t> nextAutoInc_;

    std::string filterText_;
    FilterExpression filter_;
    bool filtered_ = false;
    std::function<bool(Table&)> filterRecord_;
    std::function<void(Table&)> calcFields_;

    Table* master_ = nullptr;
    std::vector<std::string> masterFields_;
    std::vector<std::string> detailFields_;
    std::vector<Table*> details_;

    std::vector<TableObserver*> observers_;
    int controlsDisabled_ = 0;
    bool pendingReset_ = false;

    // The visible order and the sorted record order are caches.
    mutable std::vector<std::uint32_t> view_;
    mutable bool viewValid_ = false;
    mutable std::vector<std::uint32_t> sorted_;
    mutable bool sortedValid_ = false;
    mutable std::optional<std::size_t> currentPos_;
};

} // namespace orvalis

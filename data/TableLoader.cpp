/*
 * Loads rows of text straight into a table's columns. The constructor checks that the table is
 * open and in browse mode, keeps one target per field and reserves column room. store and
 * storeConverted append or overwrite the cell of the row being built, endRow fills the fields that
 * got nothing with null, and finish hands the row count to Table::postLoadedRows. The row being
 * built is always firstRow_ + rows_: a column whose row count equals that number has no value yet
 * in that row. Unless finish ran, the destructor truncates every column back to firstRow_,
 * dropping the rows that were never posted.
 */
#include "data/TableLoader.h"

#include "data/FieldConversion.h"
#include "data/Table.h"
#include "data/TableError.h"

namespace orvalis {

namespace {

// Rows after which the text arenas are sized for the whole load from what these rows took.
constexpr std::size_t kSampleRows = 1024;

// Room for an estimated size: what is there when it is enough (a table loaded again keeps the room of
// its last load), else a sixteenth more than the estimate, so that a load a little over it does not
// grow by half again.
std::size_t RoomFor(std::size_t estimate, std::size_t room) {
    // For example, an estimate of 1600 with room 2000 keeps 2000, while an estimate of 3200 with
    // room 2000 asks for 3200 + 200 = 3400.
    return estimate <= room ? room : estimate + estimate / 16;
}

} // namespace

TableLoader::TableLoader(Table& table, std::size_t expectedRows)
    : table_(table), expectedRows_(expectedRows) {
    // The check comes before any column is touched, so a refused load leaves the table as it was.
    if (!table.isOpen() || table.state() != Table::State::Browse)
        throw TableError("Records can only be loaded into an open table in browse mode");
    targets_.reserve(table.fieldCount());
    for (std::size_t i = 0; i < table.fieldCount(); ++i) {
        Field& f = table.field(i);
        const StorageKind kind = f.column().kind();
        // firstTextBytes records the text already held, so the per-row sample later measures only
        // the text this load added.
        targets_.push_back({&f.column(), kind, f.type(), f.isCalculated(),
                            kind == StorageKind::Text && !f.isCalculated(), TextSizeLimit(f.type(), f.size()),
                            f.column().textBytes()});
        f.column().reserve(RoomFor(f.column().rows() + expectedRows, f.column().rowCapacity()));
    }
    // The first column's row count is taken as the first loaded row for every column; with no
    // fields, firstRow_ stays 0.
    if (!targets_.empty()) firstRow_ = targets_.front().column->rows();
}

TableLoader::~TableLoader() {
    // finished_ is set before postLoadedRows runs, so a throw from it still leaves the columns
    // untruncated.
    if (finished_) return;
    for (const Target& t : targets_)
        t.column->truncate(firstRow_);
}

bool TableLoader::storeConverted(const Target& t, std::string_view text) {
    // A calculated field keeps nothing from the load; endRow gives it a null in every row.
    if (t.calculated) return false;
    Column& c = *t.column;
    const std::size_t row = firstRow_ + rows_;
    // The column already has a cell for this row only when the field got an earlier text, which is
    // then overwritten rather than appended, keeping the columns in step.
    const bool again = c.rows() > row;
    if (t.plainText) {
        text = text.substr(0, t.textLimit);
        if (again) {
            c.setText(row, text);
        } else {
            c.appendText(text);
        }
        return true;
    }
    // For non-text kinds an empty text means null: on a first text nothing is appended and endRow
    // adds the null, while on a second text the earlier value is cleared.
    if (text.empty()) {
        if (again) c.setNull(row);
        return true;
    }
    switch (t.kind) {
    case StorageKind::Integer: {
        std::int64_t v;
        // A failed conversion returns before any write, so the cell keeps what it had.
        if (!TryIntegerFromText(t.type, text, v)) return false;
        again ? c.setInteger(row, v) : c.appendInteger(v);
        return true;
    }
    case StorageKind::Float: {
        double v;
        if (!TryParseDecimal(text, v)) return false;
        again ? c.setFloat(row, v) : c.appendFloat(v);
        return true;
    }
    case StorageKind::Boolean: {
        bool v;
        if (!TryBooleanFromText(text, v)) return false;
        again ? c.setBoolean(row, v) : c.appendBoolean(v);
        return true;
    }
    case StorageKind::Date: {
        DateTime v;
        if (!TryDateTimeFromText(t.type, text, v)) return false;
        // Dates are kept as their float day count.
        again ? c.setFloat(row, v.days) : c.appendFloat(v.days);
        return true;
    }
    case StorageKind::Binary:
        text = text.substr(0, t.textLimit);
        again ? c.setText(row, text) : c.appendText(text);
        return true;
    default:
        return false;
    }
}

void TableLoader::endRow() {
    const std::size_t row = firstRow_ + rows_;
    for (const Target& t : targets_)
        if (t.column->rows() == row) t.column->appendNull();
    // The text reservation runs only once, when exactly 1024 rows have ended.
    if (++rows_ == kSampleRows) reserveTextLikeTheFirstRows();
}

void TableLoader::reserveTextLikeTheFirstRows() {
    if (expectedRows_ <= rows_) return;
    const std::size_t rowsToCome = expectedRows_ - rows_;
    for (const Target& t : targets_) {
        if (t.kind != StorageKind::Text && t.kind != StorageKind::Binary) continue;
        // For example, 40960 bytes added over 1024 rows gives 40 bytes per row; with 9000 rows
        // still to come, room for 360000 more bytes is reserved.
        const double perRow =
            static_cast<double>(t.column->textBytes() - t.firstTextBytes) / static_cast<double>(rows_);
        const auto estimate = static_cast<std::size_t>(perRow * static_cast<double>(rowsToCome));
        const std::size_t size = t.column->textBytes();
        t.column->reserveText(RoomFor(size + estimate, t.column->textCapacity()) - size);
    }
}

void TableLoader::finish() {
    finished_ = true;
    table_.postLoadedRows(rows_);
    // Gives back the room the estimates reserved beyond what the load used.
    for (const Target& t : targets_)
        t.column->shrinkToFit();
}

} // namespace orvalis

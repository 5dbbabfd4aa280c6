#pragma once

#include "data/Column.h"
#include "data/FieldType.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace orvalis {

class Table;

// Appends many records to an open table straight into its columns, with the text conversion of
// ValueFromText but without a FieldValue per value: a decoder stores the texts of a row field by
// field, ends the row, and at the end posts all rows at once (Table::postLoadedRows). Rows not yet
// posted when the loader goes away are dropped.
class TableLoader {
public:
    // `expectedRows` only sizes the columns.
    TableLoader(Table& table, std::size_t expectedRows);
    ~TableLoader();
    TableLoader(const TableLoader&) = delete;
    TableLoader& operator=(const TableLoader&) = delete;

    // Stores a text in a field of the row being built; a second text for the same field replaces
    // the first. False when the field rejects it (a calculated field rejects every text): the field
    // keeps what it had in this row, null when nothing.
    bool store(std::size_t field, std::string_view text) {
        const Target& t = targets_[field];
        if (t.plainText && t.column->rows() == firstRow_ + rows_) { // the bulk of a load: a first text
            t.column->appendText(text.substr(0, t.textLimit));
            return true;
        }
        return storeConverted(t, text);
    }
    // Ends the row being built; fields that got no text stay null.
    void endRow();
    // Posts the ended rows and gives back the spare room of the columns.
    void finish();

private:
    struct Target {
        Column* column;
        StorageKind kind;
        FieldType type;
        bool calculated;
        bool plainText;             // a data field kept as text
        std::size_t textLimit;      // TextSizeLimit
        std::size_t firstTextBytes; // text the column held before the load
    };

    bool storeConverted(const Target& t, std::string_view text);
    void reserveTextLikeTheFirstRows();

    Table& table_;
    std::vector<Target> targets_;
    std::size_t firstRow_ = 0; // physical row of the first loaded row
    std::size_t rows_ = 0;     // rows ended so far
    std::size_t expectedRows_ = 0;
    bool finished_ = false;
};

} // namespace orvalis

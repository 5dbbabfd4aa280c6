#pragma once

#include "data/FieldType.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace orvalis {

// The values of one field for every stored row, kept column-wise so that filters, sorts and searches
// over large tables touch only the bytes they need. Each row has one 8-byte slot (an integer, the bits
// of a double or of a date, a boolean, or the place of a text in the column's byte arena) and a null
// mark. Text that grows is written anew at the arena's end; emptying the column reclaims the arena.
class Column {
public:
    explicit Column(StorageKind kind) : kind_(kind) {}

    StorageKind kind() const { return kind_; }
    std::size_t rows() const { return nulls_.size(); }

    void appendNull() {
        slots_.push_back(0);
        nulls_.push_back(1);
    }
    void clear() {
        slots_.clear();
        nulls_.clear();
        arena_.clear();
    }
    void reserve(std::size_t rows) {
        slots_.reserve(rows);
        nulls_.reserve(rows);
    }

    bool isNull(std::size_t row) const { return nulls_[row] != 0; }
    void setNull(std::size_t row) {
        nulls_[row] = 1;
        slots_[row] = 0;
    }

    std::int64_t integerAt(std::size_t row) const { return static_cast<std::int64_t>(slots_[row]); }
    void setInteger(std::size_t row, std::int64_t v) {
        slots_[row] = static_cast<std::uint64_t>(v);
        nulls_[row] = 0;
    }

    double floatAt(std::size_t row) const {
        double d;
        std::memcpy(&d, &slots_[row], sizeof d);
        return d;
    }
    void setFloat(std::size_t row, double v) {
        std::memcpy(&slots_[row], &v, sizeof v);
        nulls_[row] = 0;
    }

    bool booleanAt(std::size_t row) const { return slots_[row] != 0; }
    void setBoolean(std::size_t row, bool v) {
        slots_[row] = v ? 1 : 0;
        nulls_[row] = 0;
    }

    std::string_view textAt(std::size_t row) const {
        const std::uint64_t s = slots_[row];
        return std::string_view(arena_.data() + (s >> 32), static_cast<std::size_t>(s & 0xFFFFFFFFu));
    }
    void setText(std::size_t row, std::string_view text);

    // Bulk loading: a value after the last row.
    void appendInteger(std::int64_t v) {
        slots_.push_back(static_cast<std::uint64_t>(v));
        nulls_.push_back(0);
    }
    void appendFloat(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        slots_.push_back(bits);
        nulls_.push_back(0);
    }
    void appendBoolean(bool v) {
        slots_.push_back(v ? 1 : 0);
        nulls_.push_back(0);
    }
    void appendText(std::string_view text) {
        const std::size_t offset = arena_.size();
        if (offset + text.size() > 0xFFFFFFFFu || text.size() > 0xFFFFFFFFu) ThrowArenaFull();
        arena_.append(text);
        slots_.push_back((static_cast<std::uint64_t>(offset) << 32) | text.size());
        nulls_.push_back(0);
    }
    // Room for this many more bytes of text.
    void reserveText(std::size_t bytes) { arena_.reserve(arena_.size() + bytes); }
    std::size_t textBytes() const { return arena_.size(); }
    std::size_t rowCapacity() const { return slots_.capacity(); }
    std::size_t textCapacity() const { return arena_.capacity(); }
    // Drops the rows from `rows` on; their text stays in the arena until the column is cleared.
    void truncate(std::size_t rows) {
        slots_.resize(rows);
        nulls_.resize(rows);
    }
    // Gives back the capacity that the rows leave unused, when that is more than an eighth.
    void shrinkToFit();

    // Bytes held by this column, for memory accounting.
    std::size_t memoryBytes() const { return slots_.capacity() * 8 + nulls_.capacity() + arena_.capacity(); }

private:
    [[noreturn]] static void ThrowArenaFull();

    StorageKind kind_;
    std::vector<std::uint64_t> slots_;
    std::vector<std::uint8_t> nulls_;
    std::string arena_;
};

} // namespace orvalis

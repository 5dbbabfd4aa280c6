/*
 * Writes text into a row's slot and trims spare capacity. A text slot holds the arena offset in
 * its high 32 bits and the length in its low 32.
 */
#include "data/Column.h"

#include <stdexcept>

namespace orvalis {

void Column::setText(std::size_t row, std::string_view text) {
    const std::uint64_t old = slots_[row];
    const std::size_t oldLength = static_cast<std::size_t>(old & 0xFFFFFFFFu);
    std::size_t offset;
    // Only a non-null row's old place is reused, and only when the new text fits; otherwise the
    // old bytes stay in the arena unused.
    if (nulls_[row] == 0 && text.size() <= oldLength) {
        offset = static_cast<std::size_t>(old >> 32); // shrinking text reuses its place
        if (!text.empty()) std::memcpy(arena_.data() + offset, text.data(), text.size());
    } else {
        offset = arena_.size();
        if (offset + text.size() > 0xFFFFFFFFu || text.size() > 0xFFFFFFFFu) ThrowArenaFull();
        arena_.append(text);
    }
    slots_[row] = (static_cast<std::uint64_t>(offset) << 32) | text.size();
    nulls_[row] = 0;
}

void Column::shrinkToFit() {
    const auto wasteful = [](std::size_t capacity, std::size_t size) {
        // For example, capacity 1000 with size 800 leaves 200 unused, which is above 125, so it
        // shrinks.
        return capacity - size > capacity / 8;
    };
    if (wasteful(slots_.capacity(), slots_.size())) {
        slots_.shrink_to_fit();
        nulls_.shrink_to_fit();
    }
    if (wasteful(arena_.capacity(), arena_.size())) arena_.shrink_to_fit();
}

void Column::ThrowArenaFull() {
    throw std::length_error("column text store is full (4 GiB)");
}

} // namespace orvalis

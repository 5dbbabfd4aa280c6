#include "data/TableSort.h"

#include "data/Collation.h"

#include <algorithm>
#include <bit>

namespace orvalis {

namespace {

// An unsigned key whose order agrees with the first key field's order, so that most comparisons
// of a sort are one integer comparison; equal keys fall back to the full comparison.
std::uint64_t OrderKey(const Column& c, std::uint32_t row) {
    if (c.isNull(row)) return 0;
    switch (c.kind()) {
    case StorageKind::Integer:
        return static_cast<std::uint64_t>(c.integerAt(row)) ^ 0x8000000000000000ull;
    case StorageKind::Float:
    case StorageKind::Date: {
        const auto bits = std::bit_cast<std::uint64_t>(c.floatAt(row));
        return (bits & 0x8000000000000000ull) ? ~bits : bits | 0x8000000000000000ull;
    }
    case StorageKind::Boolean:
        return c.booleanAt(row) ? 2 : 1;
    case StorageKind::Text:
    case StorageKind::Binary:
        return CollationPrefix(c.textAt(row));
    }
    return 0;
}

int CompareField(const SortKeyField& k, std::uint32_t a, std::uint32_t b) {
    const Column& c = *k.column;
    const bool na = c.isNull(a), nb = c.isNull(b);
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    switch (c.kind()) {
    case StorageKind::Integer: {
        const auto x = c.integerAt(a), y = c.integerAt(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case StorageKind::Float:
    case StorageKind::Date: {
        const double x = c.floatAt(a), y = c.floatAt(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case StorageKind::Boolean:
        return static_cast<int>(c.booleanAt(a)) - static_cast<int>(c.booleanAt(b));
    case StorageKind::Text:
    case StorageKind::Binary: {
        const std::string_view x = c.textAt(a), y = c.textAt(b);
        if (x == y) return 0; // duplicates are common in an index: settle them with one memcmp
        return CompareCollated(x, y, k.caseInsensitive);
    }
    }
    return 0;
}

// Two words of key: sixteen collation weights of a text, so that names sharing a first name rarely
// need the full comparison.
struct Item {
    std::uint64_t key;
    std::uint64_t key2;
    std::uint32_t rank;
    std::uint32_t row;
};

std::uint64_t SecondKey(const Column& c, std::uint32_t row) {
    if (c.isNull(row) || (c.kind() != StorageKind::Text && c.kind() != StorageKind::Binary)) return 0;
    const std::string_view t = c.textAt(row);
    return t.size() > 8 ? CollationPrefix(t.substr(8)) : 0;
}

} // namespace

std::vector<std::uint32_t> SortRows(const std::vector<std::uint32_t>& rows,
                                    const std::vector<SortKeyField>& keys) {
    if (keys.empty()) return rows;
    std::vector<Item> items(rows.size());
    const SortKeyField& lead = keys.front();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::uint64_t k = OrderKey(*lead.column, rows[i]);
        const std::uint64_t k2 = SecondKey(*lead.column, rows[i]);
        items[i] = {lead.descending ? ~k : k, lead.descending ? ~k2 : k2, static_cast<std::uint32_t>(i),
                    rows[i]};
    }
    // Integer keys first; then only runs of equal keys need the full comparison, and a run of
    // duplicates (common in an index) is recognised in one pass.
    std::sort(items.begin(), items.end(), [](const Item& x, const Item& y) {
        if (x.key != y.key) return x.key < y.key;
        if (x.key2 != y.key2) return x.key2 < y.key2;
        return x.rank < y.rank;
    });
    auto fullCompare = [&](const Item& x, const Item& y) {
        for (const auto& k : keys) {
            const int c = CompareField(k, x.row, y.row);
            if (c != 0) return k.descending ? -c : c;
        }
        return 0;
    };
    for (std::size_t b = 0; b < items.size();) {
        std::size_t e = b + 1;
        while (e < items.size() && items[e].key == items[b].key && items[e].key2 == items[b].key2)
            ++e;
        bool allEqual = true;
        for (std::size_t i = b + 1; i < e && allEqual; ++i)
            allEqual = fullCompare(items[b], items[i]) == 0;
        if (!allEqual)
            std::stable_sort(items.begin() + static_cast<std::ptrdiff_t>(b),
                             items.begin() + static_cast<std::ptrdiff_t>(e),
                             [&](const Item& x, const Item& y) { return fullCompare(x, y) < 0; });
        b = e;
    }
    std::vector<std::uint32_t> out(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        out[i] = items[i].row;
    return out;
}

} // namespace orvalis

#include "data/Collation.h"

#include <gtest/gtest.h>

namespace orvalis {
namespace {

TEST(Collation, LettersCompareByTheirPlainFormThenByTheirBytes) {
    struct Case {
        std::string a, b;
        bool caseInsensitive;
        int expected;
    };
    const std::vector<Case> cases = {
        {"Jos\xE9", "Jose", true, 0},    // José ~ Jose
        {"Jos\xE9", "Josf", true, -1},   // é sorts with e, before f
        {"\xC1gata", "Bala", false, -1}, // Ágata before Bala
        {"ana", "Ana", false, 1},
        {"ana", "Ana", true, 0},
        {"Ana", "Ana Maria", true, -1},
        {"\xE7"
         "a",
         "cb", true, -1}, // ç sorts with c
        {"", "a", false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " vs " + c.b);
        EXPECT_EQ(CompareCollated(c.a, c.b, c.caseInsensitive), c.expected);
        EXPECT_EQ(CompareCollated(c.b, c.a, c.caseInsensitive), -c.expected);
        const auto pa = CollationPrefix(c.a), pb = CollationPrefix(c.b);
        if (pa != pb) {
            EXPECT_EQ(pa < pb ? -1 : 1, c.expected); // the prefix never contradicts the full order
        }
    }
}

} // namespace
} // namespace orvalis

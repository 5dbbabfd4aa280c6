/*
 * Selects and sorts combo box items with letter case ignored, comparing uppercase forms in
 * Windows-1252.
 */
#include "views/clinical/ComboBoxState.h"

#include "core/Cp1252.h"

#include <algorithm>

namespace orvalis {

void ComboBoxState::selectText(const std::string& wanted) {
    itemIndex = -1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (SameText1252(items[i], wanted)) {
            itemIndex = static_cast<int>(i);
            return;
        }
    }
}

void SortItems(std::vector<std::string>& items) {
    // stable_sort keeps items that differ only in case in their given order.
    std::stable_sort(items.begin(), items.end(), [](const std::string& a, const std::string& b) {
        return UpperCase1252(a) < UpperCase1252(b);
    });
}

} // namespace orvalis

#pragma once

#include <string>
#include <vector>

namespace orvalis {

// A pick-only combo box as window logic keeps it: its items and the selected one (-1 for none).
struct ComboBoxState {
    std::vector<std::string> items;
    int itemIndex = -1;

    // The selected item's text; "" when nothing is selected.
    std::string text() const {
        return itemIndex >= 0 && itemIndex < static_cast<int>(items.size())
                   ? items[static_cast<std::size_t>(itemIndex)]
                   : std::string();
    }
    // Selects the first item equal to the text, letter case ignored; none when there is no such item.
    void selectText(const std::string& wanted);
};

// Sorts the items as a sorted list of names does: letter case ignored, so "<TODOS>" comes first.
void SortItems(std::vector<std::string>& items);

} // namespace orvalis

#pragma once

#include "shell/PropertyItem.h"

#include <QTableWidget>
#include <functional>
#include <string>
#include <vector>

namespace orvalis {

// A property list over option items: a caption column and an editor per row (text, digits, check box,
// drop-down pick, tall word-wrapped text); hidden items get no row. Edits go straight into the items.
class PropertyList : public QTableWidget {
    Q_OBJECT
public:
    PropertyList(std::vector<PropertyItem>& items, QWidget* parent = nullptr);
    // Called after the user changes an item, with its key.
    std::function<void(const std::string& key)> onItemChanged;
    // Shows the items' current values again.
    void reload();

private:
    std::vector<PropertyItem>& items_;
};

} // namespace orvalis

#pragma once

#include "app/QtText.h"
#include "views/clinical/ComboBoxState.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace orvalis {

// Shows a combo box's state as the logic keeps it; the user's own choices are not echoed back.
inline void ShowCombo(QComboBox* box, const ComboBoxState& state) {
    const QSignalBlocker quiet(box);
    QStringList items;
    for (const std::string& item : state.items)
        items << ToQString(item);
    bool same = box->count() == items.size();
    for (int i = 0; same && i < items.size(); ++i)
        same = box->itemText(i) == items[i];
    if (!same) {
        box->clear();
        box->addItems(items);
    }
    box->setCurrentIndex(state.itemIndex);
}

} // namespace orvalis

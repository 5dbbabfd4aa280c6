/*
 * Builds a two-column table from a vector of option items. Each row holds a read-only caption and
 * an editor chosen by the item's kind. Each editor's handler writes the new value straight into
 * its item and then calls onItemChanged with the item's key. The handlers hold references to the
 * vector's elements, so reload must run again whenever the vector changes size or moves.
 */
#include "app/PropertyList.h"

#include "app/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>

namespace orvalis {

PropertyList::PropertyList(std::vector<PropertyItem>& items, QWidget* parent)
    : QTableWidget(parent), items_(items) {
    // Column 0 sizes to its captions and column 1 takes the remaining width.
    setColumnCount(2);
    horizontalHeader()->setVisible(false);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    horizontalHeader()->setStretchLastSection(true);
    reload();
}

void PropertyList::reload() {
    clearContents();
    setRowCount(static_cast<int>(items_.size()));
    for (std::size_t i = 0; i < items_.size(); ++i) {
        PropertyItem& item = items_[i];
        const int row = static_cast<int>(i);
        auto* caption = new QTableWidgetItem(ToQString(item.caption));
        // With only the enabled flag, the caption can be neither selected nor edited.
        caption->setFlags(Qt::ItemIsEnabled);
        if (!item.hint.empty()) caption->setToolTip(ToQString(item.hint));
        setItem(row, 0, caption);
        // Hidden items still get a row and an editor, just hidden, so row i always matches
        // items_[i].
        setRowHidden(row, item.hidden);
        // The item is captured by reference. onItemChanged is looked up at each call, so it may be
        // set after reload.
        auto changed = [this, &item] {
            if (onItemChanged) onItemChanged(item.key);
        };
        switch (item.kind) {
        case PropertyItem::Kind::Check: {
            auto* box = new QCheckBox(this);
            // Check items store "S" when checked and "N" otherwise, and any other stored value
            // shows unchecked. The state is set before connect, so it raises no callback.
            box->setChecked(item.value == "S");
            connect(box, &QCheckBox::toggled, this, [&item, changed](bool on) {
                item.value.assign(1, on ? 'S' : 'N');
                changed();
            });
            setCellWidget(row, 1, box);
            break;
        }
        case PropertyItem::Kind::Pick: {
            auto* combo = new QComboBox(this);
            for (const auto& [shown, stored] : item.picks) {
                combo->addItem(ToQString(shown));
                // Selects the pick whose stored value matches. If none matches, the combo keeps
                // its first entry selected and item.value is left unchanged.
                if (stored == item.value) combo->setCurrentIndex(combo->count() - 1);
            }
            connect(combo, &QComboBox::activated, this, [&item, changed](int index) {
                // Entries were added in picks order, so the index maps straight back: choosing the
                // second entry stores picks[1].second.
                item.value = item.picks[static_cast<std::size_t>(index)].second;
                changed();
            });
            setCellWidget(row, 1, combo);
            break;
        }
        case PropertyItem::Kind::Memo: {
            auto* memo = new QPlainTextEdit(ToQString(item.value), this);
            memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            // textChanged fires on every keystroke, so the whole text is converted and stored each
            // time.
            connect(memo, &QPlainTextEdit::textChanged, this, [&item, memo, changed] {
                item.value = FromQString(memo->toPlainText());
                changed();
            });
            setCellWidget(row, 1, memo);
            // A fixed 120-pixel row gives the memo room for several wrapped lines.
            setRowHeight(row, 120);
            break;
        }
        default: {
            auto* edit = new QLineEdit(ToQString(item.value), this);
            // A maxLength of zero or less leaves the edit unlimited. Digits items accept only 0–9,
            // including an empty text.
            if (item.maxLength > 0) edit->setMaxLength(item.maxLength);
            if (item.kind == PropertyItem::Kind::Digits)
                edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
            // textEdited fires only for user edits, not for the initial text, so building the row
            // raises no callback.
            connect(edit, &QLineEdit::textEdited, this, [&item, changed](const QString& text) {
                item.value = FromQString(text);
                changed();
            });
            setCellWidget(row, 1, edit);
        }
        }
    }
}

} // namespace orvalis

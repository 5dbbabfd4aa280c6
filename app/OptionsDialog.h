#pragma once

#include <QDialog>

class QTabWidget;
class QTableView;

namespace orvalis {

class TdlgOpcoes;
class Table;
class TableModel;
class PropertyList;

// The options dialog: pages "Geral", "Contas para login" and "SMS" over the dialog's logic.
class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    OptionsDialog(TdlgOpcoes& logic, Table& tbConta, QWidget* parent = nullptr);
    QTabWidget* pages() const { return pages_; }

private:
    TdlgOpcoes& logic_;
    QTabWidget* pages_;
    TableModel* accounts_;
    PropertyList* sms_;
};

} // namespace orvalis

#pragma once

#include "views/clinical/TfrmPaciente.h"

#include <QGroupBox>
#include <functional>
#include <memory>

class QTableView;
class QTableWidget;

namespace orvalis {

class QtTextMeasure;
class TableModel;

// The clinical history of the open record (PanelHistorico): the entries on the left, the selected
// entry's attribute sheet on the right, attachments opened by double-click.
class HistoricoPanel : public QGroupBox {
    Q_OBJECT
public:
    // `run` hands a handler of the logic to the window, which runs it and shows the new state.
    HistoricoPanel(TfrmPaciente& logic, std::function<void(std::function<void()>)> run,
                   QWidget* parent = nullptr);
    ~HistoricoPanel() override;

    QTableView* gridCabecalhoHistorico() const { return cabecalho_; }
    QTableWidget* gridAtributo() const { return atributo_; }
    // Redraws the sheet when the logic rebuilt it.
    void refresh();

private:
    void showSheet();

    TfrmPaciente& logic_;
    std::unique_ptr<QtTextMeasure> measure_;
    QTableView* cabecalho_;
    TableModel* entries_;
    QTableWidget* atributo_;
    unsigned shownRevision_ = 0;
};

} // namespace orvalis

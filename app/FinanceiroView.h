/*
 * A finance window that owns a TfrmFinanceiro, built from the given dm, ui and clock, and exposes
 * the widgets that draw its state through accessors. The widgets are reached through raw pointers,
 * and the month and view buttons are kept in vectors. refresh is the step that brings the widgets
 * back in line with the logic after one of the logic's handlers has changed it. shownTree_ keeps
 * its own copy of ArvoreContas nodes, apart from the logic.
 */
#pragma once

#include "views/office/TfrmFinanceiro.h"

#include <QWidget>
#include <functional>
#include <vector>

class QAbstractButton;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTabBar;
class QTabWidget;
class QTableView;
class QTreeWidget;

namespace orvalis {

class TableModel;

// The finance window: draws TfrmFinanceiro's state and hands it the user's actions.
class FinanceiroView : public QWidget {
    Q_OBJECT
public:
    // agora defaults to an empty std::function, and the constructor passes it on as given.
    FinanceiroView(TdmArquivo& dm, Ui& ui, QWidget* parent = nullptr, std::function<DateTime()> agora = {});

    TfrmFinanceiro& logic() { return logic_; }
    QTreeWidget* TreeConta() const { return tree_; }
    QTabBar* TabTipoConta() const { return tipoConta_; }
    QTabWidget* PageVisao() const { return pages_; }
    QComboBox* cmMedico() const { return cmMedico_; }
    QComboBox* cmSaldo() const { return cmSaldo_; }
    QComboBox* cmBanco() const { return cmBanco_; }
    QComboBox* cmBancoExtrato() const { return cmBancoExtrato_; }
    QLineEdit* edPesquisa() const { return edPesquisa_; }
    QTableView* gridLancamento() const { return gridLancamento_; }
    QTableView* gridExtrato() const { return gridExtrato_; }
    QLabel* LabelTotal() const { return labelTotal_; }
    QLabel* labelContasHoje() const { return labelContasHoje_; }
    QLabel* labelContasAmanha() const { return labelContasAmanha_; }
    // The buttons are returned in the order they were pushed into the vector, so positions stay
    // stable between calls.
    const std::vector<QAbstractButton*>& tabMeses() const { return meses_; }
    const std::vector<QAbstractButton*>& tabMesesExtrato() const { return mesesExtrato_; }
    const std::vector<QAbstractButton*>& tabVisaoLancamento() const { return visao_; }
    // Re-reads the logic's state after a handler ran.
    void refresh();

private:
    // run is generic over the handler's type, so any callable can be passed without being wrapped
    // in a std::function first.
    template <typename Handler> void run(Handler handler);
    QWidget* buildLeftPanel();
    QWidget* buildEntriesPage();
    QWidget* buildStatementPage();
    void showTree();

    // Held by value and declared first, so the logic is initialised before every other member and
    // lives exactly as long as the view.
    TfrmFinanceiro logic_;
    QComboBox* cmMedico_;
    QComboBox* cmSaldo_;
    QTreeWidget* tree_;
    QTabBar* tipoConta_;
    QTabWidget* pages_;
    std::vector<QAbstractButton*> meses_;
    std::vector<QAbstractButton*> visao_;
    QComboBox* cmBanco_;
    QDateEdit* dataInicio_;
    QDateEdit* dataFim_;
    QLineEdit* edPesquisa_;
    QTableView* gridLancamento_;
    // The two TableModel pointers sit beside the grids they feed: lancamentos_ with
    // gridLancamento_, extrato_ with gridExtrato_.
    TableModel* lancamentos_;
    QLabel* tituloPago_;
    QLabel* tituloPagar_;
    QLabel* labelTotalPago_;
    QLabel* labelTotalPagar_;
    QLabel* labelTotal_;
    QLabel* labelQuantidade_;
    QLabel* labelContasHoje_;
    QLabel* labelContasAmanha_;
    std::vector<QAbstractButton*> mesesExtrato_;
    QComboBox* cmBancoExtrato_;
    QDateEdit* dataInicioExtrato_;
    QDateEdit* dataFimExtrato_;
    QTableView* gridExtrato_;
    TableModel* extrato_;
    // Stores ArvoreContas::No values rather than pointers, so it stays valid whatever the logic
    // does to its own nodes.
    std::vector<ArvoreContas::No> shownTree_;
};

} // namespace orvalis

#pragma once

#include "views/clinical/TfrmMedicamento.h"

#include <QWidget>
#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabBar;
class QTableView;
class QTextDocument;
class QTextEdit;

namespace orvalis {

class TableModel;

// The medication dictionary: draws TfrmMedicamento's state and hands it the user's actions.
class MedicamentoView : public QWidget {
    Q_OBJECT
public:
    explicit MedicamentoView(TdmArquivo& dm, QWidget* parent = nullptr);

    TfrmMedicamento& logic() { return logic_; }
    QLineEdit* edMedicamento() const { return edMedicamento_; }
    QComboBox* cbTipoMedicamento() const { return cbTipo_; }
    QTabBar* tabNomes() const { return tabNomes_; }
    QTableView* gridMedicamento() const { return grid_; }
    QPlainTextEdit* memoInfo(std::size_t tipo) const { return memos_.at(tipo); }
    QTextEdit* memoPosologia() const { return posologia_; }
    // Re-reads the logic's state after a handler ran.
    void refresh();

private:
    template <typename Handler> void run(Handler handler);
    // The bound details of the current medication.
    void refreshDetails();

    TfrmMedicamento logic_;
    QLineEdit* edMedicamento_;
    QComboBox* cbTipo_;
    QTabBar* tabNomes_;
    QTableView* grid_;
    TableModel* model_;
    QLabel* contagem_;
    QLabel* titulo_;
    std::array<QLineEdit*, 3> comerciais_{};
    QLineEdit* edTipo_;
    std::array<QPlainTextEdit*, TfrmMedicamento::kMemosInfo.size()> memos_{};
    QTextEdit* posologia_;
    QTextDocument* posologiaDoc_ = nullptr;
    QPlainTextEdit* memoDose_;
};

} // namespace orvalis

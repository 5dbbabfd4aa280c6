#pragma once

#include "sms/TfrmSMS.h"

#include <QWidget>
#include <functional>
#include <string>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTableWidget;
class QTimer;

namespace orvalis {

class TdmArquivo;
class TdlgOpcoes;

// The SMS window: draws TfrmSMS's state, hands it the user's actions, runs its 10-second schedule timer
// and lets Cancel through while a run sends.
class SmsView : public QWidget {
    Q_OBJECT
public:
    // `folder` holds Orvalis.ini (the gateway's hosts, the window's settings) and LogSMS.log;
    // `mostrarOpcoes` opens the options dialog and says whether it closed with OK.
    SmsView(TdmArquivo& dm, TdlgOpcoes& opcoes, const std::string& folder,
            std::function<bool()> mostrarOpcoes, QWidget* parent = nullptr);

    TfrmSMS& logic() { return *logic_; }
    QTableView* gridSMS() const { return gridSMS_; }
    QTableView* gridEnvio() const { return gridEnvio_; }
    QTableWidget* gridResumo() const { return gridResumo_; }
    QPushButton* btnCancelar() const { return btnCancelar_; }
    QProgressBar* barraProgresso() const { return barraProgresso_; }
    void refresh();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* ColunaEsquerda();
    QWidget* LadoDireito();
    template <typename Handler> void run(Handler handler);

    std::unique_ptr<TfrmSMS> logic_;
    QDateEdit* cmData_;
    QDateEdit* cmInicioRelatorio_;
    QDateEdit* cmFimRelatorio_;
    QAction* acRelatorio_;
    QLineEdit* edCredito_;
    QAction* acPreparaListaEnvio_;
    QAction* acEnviaSMS_;
    QAction* acLimpaLog_;
    QAction* acCarregarUltimoLog_;
    QAction* acMarcaAgendamentosErroLog_;
    QCheckBox* cbAtivarAgendaEnvio_;
    QComboBox* edAgendaHora_;
    QComboBox* cbAgendaHoraDiasAntecedencia_;
    QLabel* labelUltimoEnvio_;
    QListWidget* listaAgenda_;
    QLineEdit* edNumeroTeste_;
    QPlainTextEdit* memoMensagemTeste_;
    QCheckBox* cbSMSMostrarErros_;
    QCheckBox* cbMostrarSomenteErros_;
    QWidget* panelProgresso_;
    QProgressBar* barraProgresso_;
    QPushButton* btnCancelar_;
    QLabel* previsaoEnvio_;
    QTableWidget* gridResumo_;
    QTableView* gridSMS_;
    QTableView* gridEnvio_;
    QTimer* timerAgendaEnvio_;
};

} // namespace orvalis

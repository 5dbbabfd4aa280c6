#include "app/Tour.h"

#include "app/AgendaView.h"
#include "app/FinanceiroView.h"
#include "app/LerMensagemDialog.h"
#include "app/ListActions.h"
#include "app/MainWindow.h"
#include "app/MensagemView.h"
#include "app/PacienteView.h"
#include "app/ReportPreviewDialog.h"
#include "app/SmsView.h"
#include "app/TelefoneView.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintPreviewWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <iostream>
#include <memory>
#include <set>

namespace orvalis {

namespace {

class Camera {
public:
    explicit Camera(const QString& folder) : folder_(folder) { QDir().mkpath(folder); }
    void shoot(QWidget* widget, const QString& name) {
        QCoreApplication::processEvents();
        const QString file =
            QDir(folder_).filePath(QString("%1-%2.png").arg(++count_, 2, 10, QChar('0')).arg(name));
        if (widget->grab().save(file))
            std::cout << file.toStdString() << '\n';
        else
            std::cerr << "could not save " << file.toStdString() << '\n';
        ReportWindowsCutOff(widget);
        ReportTitlesCutOff(widget);
    }

private:
    // A window wider or taller than the main window's work area loses its right or bottom edge, buttons
    // and columns included; the tour test fails on this line.
    static void ReportWindowsCutOff(QWidget* widget) {
        const auto* area = widget->findChild<QMdiArea*>();
        const QMdiSubWindow* shown = area ? area->activeSubWindow() : nullptr;
        if (shown && !area->viewport()->rect().contains(shown->geometry()))
            std::cerr << "cut off: " << shown->windowTitle().toStdString() << " needs " << shown->width()
                      << "x" << shown->height() << " in " << area->viewport()->width() << "x"
                      << area->viewport()->height() << '\n';
    }

    // A grid column narrower than its title shows the title cut at both ends; the tour test fails on
    // this line too. Each column is told once, however many pictures show it.
    void ReportTitlesCutOff(QWidget* widget) {
        for (const QTableView* grid : widget->findChildren<QTableView*>()) {
            const QHeaderView* header = grid->horizontalHeader();
            if (!grid->isVisible() || !header->isVisible()) continue;
            for (int c = 0; c < header->count(); ++c) {
                if (header->isSectionHidden(c) || header->sectionSize(c) >= header->sectionSizeHint(c))
                    continue;
                const QString title = grid->model()->headerData(c, Qt::Horizontal).toString();
                if (!told_.insert(grid->objectName() + QChar('/') + title).second) continue;
                std::cerr << "cut off: title \"" << title.toStdString() << "\" of "
                          << grid->objectName().toStdString() << " in " << WindowOf(grid).toStdString()
                          << " needs " << header->sectionSizeHint(c) << " px, has " << header->sectionSize(c)
                          << '\n';
            }
        }
    }
    static QString WindowOf(const QWidget* widget) {
        for (const QWidget* w = widget; w; w = w->parentWidget())
            if (const auto* sub = qobject_cast<const QMdiSubWindow*>(w)) return sub->windowTitle();
        return widget->window()->windowTitle();
    }

    QString folder_;
    int count_ = 0;
    std::set<QString> told_;
};

// The patient window with a record open: a search by a misspelt name, then its first match.
void ShowARecord(PacienteView& view, MainWindow& window, Camera& camera) {
    view.edPesquisaPaciente()->setText(QStringLiteral("Tais"));
    view.logic().edPesquisaPaciente = "Tais";
    view.logic().btnPesquisarClick();
    view.refresh();
    // Of the first few matches, the first with a photo.
    TfrmPaciente& logic = view.logic();
    for (logic.tbPaciente.first(); !logic.tbPaciente.eof() && logic.tbPaciente.recNo() <= 10;
         logic.tbPaciente.next()) {
        logic.btnBuscarPacienteClick();
        if (logic.FotoPaciente) break;
    }
    view.logic().cmVisitaClick();
    view.refresh();
    camera.shoot(&window, "Paciente-registro");
    // The history, on a laboratory entry when there is one: its results are drawn as a table.
    view.logic().cmHistoricoClick();
    view.logic().tbCabecalho.locate("Titulo", "Exames laboratoriais");
    view.refresh();
    camera.shoot(&window, "Paciente-historico");
}

// The day's appointments in the print preview, closed again at once.
void PreviewTheDay(AgendaView& view, Camera& camera) {
    if (const auto* lista = view.findChild<ListActions*>()) {
        ReportPreviewDialog preview(lista->report(), &view);
        preview.show();
        preview.preview()->fitInView();
        camera.shoot(&preview, "Agenda-impressao");
    }
}

// The phone book with a contact open: every contact of the general book, then the first.
void ShowAContact(TelefoneView& view, MainWindow& window, Camera& camera) {
    view.logic().btnPesquisaTelefoneClick();
    if (!view.logic().panelTelefoneVisible && !view.logic().tbTelefone.isEmpty()) {
        view.logic().tbTelefone.first();
        view.logic().btnBuscarTelefoneClick();
    }
    view.refresh();
    camera.shoot(&window, "Telefone-contato");
}

// The finance window's second page, the bank statement of today and tomorrow.
void ShowTheStatement(FinanceiroView& view, MainWindow& window, Camera& camera) {
    view.PageVisao()->setCurrentIndex(1);
    camera.shoot(&window, "Financeiro-extrato");
}

// The first message in its reading dialog, closed again at once.
void ReadAMessage(MensagemView& view, Camera& camera) {
    TfrmMensagem& logic = view.logic();
    const auto show = logic.mostrarLerMensagem;
    logic.mostrarLerMensagem = [&camera, &view](TdlgLerMensagem& d) {
        LerMensagemDialog dialog(d, &view);
        dialog.show();
        camera.shoot(&dialog, dialog.objectName());
        return false;
    };
    logic.tbMensagem.first();
    logic.acAbrirExecute();
    logic.mostrarLerMensagem = show;
}

// The SMS window after tomorrow's reminders went to the demo gateway.
void SendReminders(SmsView& view, MainWindow& window, Camera& camera) {
    view.logic().acAmanhaExecute();
    view.logic().acPreparaListaEnvioExecute();
    view.logic().acEnviaSMSExecute();
    view.refresh();
    camera.shoot(&window, "SMS-envio");
    // The gateway's report of today's messages, in its preview, closed again at once.
    TfrmSMS& logic = view.logic();
    const auto show = logic.mostrarRelatorio;
    logic.mostrarRelatorio = [&camera, &view](Table& tbRelatorioSMS) {
        ReportPreviewDialog preview(ReportOverTable(RelatorioEnvios(), tbRelatorioSMS, Now()), &view);
        preview.show();
        camera.shoot(&preview, "RelatorioEnvios");
    };
    logic.acRelatorioExecute();
    logic.mostrarRelatorio = show;
}

} // namespace

void StartTour(MainWindow& window, const QString& folder) {
    auto camera = std::make_shared<Camera>(folder);
    window.autoConfirmLogin = true;
    window.onDialogShown = [camera](QWidget* dialog) {
        camera->shoot(dialog, dialog->objectName());
        if (auto* d = qobject_cast<QDialog*>(dialog); d && d->objectName() != "dlgLogin") d->reject();
    };
    // After the start-up sequence (queued when the window is first shown).
    QTimer::singleShot(200, &window, [&window, camera] {
        camera->shoot(&window, "frmPrincipal");
        for (const char* name : {"acPaciente", "acAgenda", "acTelefone", "acEspera", "acVisita", "acMensagem",
                                 "acMedicamento", "acFinanceiro", "acSMS"}) {
            QAction* action = window.qaction(name);
            if (!action->isEnabled() || !action->isVisible()) continue;
            window.trigger(name);
            camera->shoot(&window, QString(name).mid(2));
            const QString shown(name);
            if (auto* paciente = window.mdi()->findChild<PacienteView*>(); paciente && shown == "acPaciente")
                ShowARecord(*paciente, window, *camera);
            if (auto* agenda = window.mdi()->findChild<AgendaView*>(); agenda && shown == "acAgenda")
                PreviewTheDay(*agenda, *camera);
            if (auto* telefone = window.mdi()->findChild<TelefoneView*>(); telefone && shown == "acTelefone")
                ShowAContact(*telefone, window, *camera);
            if (auto* mensagem = window.mdi()->findChild<MensagemView*>(); mensagem && shown == "acMensagem")
                ReadAMessage(*mensagem, *camera);
            if (auto* sms = window.mdi()->findChild<SmsView*>(); sms && shown == "acSMS")
                SendReminders(*sms, window, *camera);
            if (auto* financeiro = window.mdi()->findChild<FinanceiroView*>();
                financeiro && shown == "acFinanceiro")
                ShowTheStatement(*financeiro, window, *camera);
        }
        window.findChild<QAction*>("acTeclasAtalho")->trigger();
        window.trigger("acOpcao");
        QApplication::quit();
    });
}

} // namespace orvalis
